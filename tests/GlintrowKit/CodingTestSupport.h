#pragma once

#include "GlintrowKit/Coding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

// One row of a decoding table: the JSON text and either the object it re-encodes to or the error it fails with.
struct DecodeCase {
    const char* name;
    const char* text;
    const char* encodesAs = nullptr; // JSON text compared as parsed objects
    std::optional<GlintrowCodingError::Kind> kind = std::nullopt;
    const char* path = "";
    const char* description = nullptr; // checked when given
};

inline QJsonObject parsedObject(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Decodes the row's text with `Message` and checks the outcome.
template <typename Message>
void checkDecodeCase(const DecodeCase& row)
{
    SCOPED_TRACE(row.name);
    const auto decoded = Message::decode(QByteArray(row.text));
    if (row.encodesAs) {
        ASSERT_TRUE(decoded.ok()) << decoded.error().pathText().toStdString() << ": "
                                  << decoded.error().description.toStdString();
        const auto encoded = decoded->toJson();
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(*encoded, parsedObject(row.encodesAs))
            << QJsonDocument(*encoded).toJson(QJsonDocument::Compact).toStdString();
        return;
    }
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, *row.kind) << decoded.error().description.toStdString();
    EXPECT_EQ(decoded.error().pathText(), QString::fromUtf8(row.path));
    if (row.description) {
        EXPECT_EQ(decoded.error().description, QString::fromUtf8(row.description));
    }
}
