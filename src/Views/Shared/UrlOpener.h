#pragma once

#include <QUrl>

#include <functional>

// How a view opens a link: injected so tests start no browser. The program's default hands the link to the desktop.
using UrlOpener = std::function<void(const QUrl&)>;

// Only web pages over https and mail addresses are ever opened from a view.
bool isOpenableLink(const QUrl& url);

// `opener` behind the https/mailto check: any other link is dropped (and logged).
UrlOpener linksOnly(UrlOpener opener);

// The desktop's handler (QDesktopServices), behind the same check.
UrlOpener systemUrlOpener();
