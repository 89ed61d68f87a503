#pragma once

#include "GlintrowKit/GlintrowCore.h"

#include <QString>

#include <string_view>

// The program's log call. Every line carries its call site: the file as its path below src/ without extension
// ("Core/Storage/TilesStorageService"), the function and the line.
namespace quill::log {

constexpr std::string_view callSiteFile(std::string_view path)
{
    const auto src = path.rfind("/src/");
    if (src != std::string_view::npos)
        path.remove_prefix(src + 5);
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        path.remove_suffix(path.size() - dot);
    return path;
}

// Sends one line through the log call and into the process's log store.
void write(GlintrowLogLevel level, const QString& category, const QString& message, std::string_view file,
           const QString& function, qint64 line);

// Hooks the process's log store onto the log call (done once at start; harmless to repeat).
void installLogStoreTap();

} // namespace quill::log

// QLOG_AT(level, category, function, message): with an explicit function text, as in "loadTilesConfig(set:)".
#define QLOG_AT(level, category, function, message)                                                                    \
    ::quill::log::write((level), (category), (message), ::quill::log::callSiteFile(__FILE__), (function),              \
                        static_cast<qint64>(__LINE__))

// QLOG(message): the routine form: level Debug, empty category, the enclosing function's name.
#define QLOG(message) QLOG_AT(GlintrowLogLevel::Debug, QString(), QString::fromLatin1(__func__), (message))
