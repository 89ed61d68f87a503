#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Local paths as the file system spells them. A Linux file name is a string of bytes that need not be UTF-8 (a
// folder made by an older program may be named in Latin-1), so a path is kept as text that still holds every byte:
// valid UTF-8 reads as usual, and each byte of an invalid sequence becomes the lone code unit U+DC80 + byte (the
// "surrogate escape"). Every crossing between bytes and text on the way from a listing or a drop to a copy goes
// through these helpers (and between text and file URLs through UrlText.h); Qt's own conversions (QFile::encodeName,
// QUrl::fromLocalFile, toLocalFile) replace such bytes and then name another file.

// The path text that keeps every byte of `bytes`.
QString pathFromBytes(QByteArrayView bytes);
// Appends pathFromBytes(bytes) to `text` (an ASCII path without a text of its own).
void appendPathFromBytes(QString& text, QByteArrayView bytes);
// The bytes of a path text: the exact inverse of pathFromBytes().
QByteArray pathBytes(const QString& path);

// Whether a path names something (a link: what it leads to), looked up by its bytes; `isFolder`, when given, is set
// to whether that is a folder.
bool pathExists(const QString& path, bool* isFolder = nullptr);
