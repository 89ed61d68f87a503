#pragma once

#include <QUrl>

// Whether the program may send to `url`: https anywhere, plain http only to this machine (a local relay, or a test
// server on the loopback address).
bool isSecureEndpoint(const QUrl& url);
