#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The product's own data: hosts, addresses, credits, the copyright line and the acknowledged libraries, read from
// the bundled resource :/product/product.json. Image assets are named by assetPath().
struct ProductData {
    struct Credit {
        QString name;
        QString role;
    };
    struct Acknowledgement {
        QString lib;
        QString author;
        QString link;
    };

    QString feedbackHost; // "https://code.example.org"
    QString feedbackPath; // "/hollowreed/Quillmarsh-Feedback/issues/new"
    QString supportEmail;
    QString socialHandle; // without the leading "@"
    QString socialProfile;
    QString productSite;
    QList<Credit> credits;
    QString copyright;
    QString otherAppName;
    QString otherAppSite;
    QString otherAppProjectPage;
    QString otherAppProjectRef;
    // Sorted by library name, case-insensitively.
    QList<Acknowledgement> acknowledgements;

    // The bundled data (read once).
    static const ProductData& shared();
    // Reads product data from a JSON document; absent members stay empty.
    static ProductData fromJson(const QByteArray& json);

    // The feedback repository's new-issue page with `query` ("?assignees=...").
    QUrl feedbackIssueUrl(const QString& query) const;
    QUrl supportMailUrl() const;
    // The product's site with "?ref=about".
    QUrl productSiteUrl() const;
    // The product site's domain name, the label of its link.
    QString productSiteLabel() const;
    // The other app's web site with the More menu's query.
    QUrl otherAppMenuUrl() const;
    // The other app's project page with its referral parameter.
    QUrl otherAppProjectUrl() const;

    // ":/product/Logo.svg" for "Logo", ":/product/Crateleaf.svg" for "Crateleaf".
    static QString assetPath(const QString& asset);
};
