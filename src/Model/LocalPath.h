#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// Local paths as the file system spells them. A Linux file name is a string of bytes that need not be UTF-8 (a
// folder made by an older program may be named in Latin-1), so a path is kept as text that still holds every byte:
// valid UTF-8 reads as usual, and each byte of an invalid sequence becomes the lone code unit U+DC80 + byte (the
// "surrogate escape"). Every crossing between bytes, text and file URLs on the way from a listing or a drop to a
// copy goes through these helpers; Qt's own conversions (QFile::encodeName, QUrl::fromLocalFile, toLocalFile)
// replace such bytes and then name another file.

// The path text that keeps every byte of `bytes`.
QString pathFromBytes(QByteArrayView bytes);
// Appends pathFromBytes(bytes) to `text` (an ASCII path without a text of its own).
void appendPathFromBytes(QString& text, QByteArrayView bytes);
// The bytes of a path text: the exact inverse of pathFromBytes().
QByteArray pathBytes(const QString& path);

// The file URL of an absolute local path, its path being the percent-encoded bytes ("file:///tmp/caf%E9/"). A path
// that is valid UTF-8 gives the URL QUrl::fromLocalFile() gives. A path that is not absolute is left to
// QUrl::fromLocalFile().
QUrl localFileUrl(const QString& path);
// The local path a file URL names, read from its percent-encoded bytes (so a URL from another program that spells a
// byte as "%E9" names that byte); empty for a URL that is not a local file.
QString localPath(const QUrl& url);

// Whether a path names something (a link: what it leads to), looked up by its bytes; `isFolder`, when given, is set
// to whether that is a folder.
bool pathExists(const QString& path, bool* isFolder = nullptr);
