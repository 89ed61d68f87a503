#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` in place of the file at `path`, all or nothing: a reader sees the old file or the whole new one,
// never a part. The folder must exist. On failure the old file stays and `error` (when given) says why.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
