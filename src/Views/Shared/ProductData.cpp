/*
 * Loads the product data from bundled JSON and builds the links the views open. shared() parses
 * the resource on first use through fromJson(), which also takes any other document. The URL
 * methods assemble their result from the stored strings on each call, so they depend on how those
 * strings are written.
 */
#include "Views/Shared/ProductData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

const ProductData& ProductData::shared()
{
    // The static is initialised on the first call, so the resources must be registered before it.
    // If the file can't be opened, the empty data stays for the rest of the process.
    static const ProductData data = [] {
        QFile file(QStringLiteral(":/product/product.json"));
        if (!file.open(QIODevice::ReadOnly))
            return ProductData{};
        return fromJson(file.readAll());
    }();
    return data;
}

ProductData ProductData::fromJson(const QByteArray& json)
{
    // Text that does not parse gives an empty object, so the fields come out empty and no error is
    // reported.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const auto text = [](const QJsonObject& obj, const char* key) { return obj.value(QLatin1String(key)).toString(); };
    ProductData d;
    d.feedbackHost = text(o, "feedbackHost");
    d.feedbackPath = text(o, "feedbackPath");
    d.supportEmail = text(o, "supportEmail");
    d.socialHandle = text(o, "socialHandle");
    d.socialProfile = text(o, "socialProfile");
    d.productSite = text(o, "productSite");
    d.copyright = text(o, "copyright");
    for (const QJsonValue& v : o.value(QLatin1String("credits")).toArray())
        d.credits.append({text(v.toObject(), "name"), text(v.toObject(), "role")});
    const QJsonObject other = o.value(QLatin1String("otherApp")).toObject();
    d.otherAppName = text(other, "name");
    d.otherAppSite = text(other, "site");
    d.otherAppProjectPage = text(other, "projectPage");
    d.otherAppProjectRef = text(other, "projectRef");
    for (const QJsonValue& v : o.value(QLatin1String("acknowledgements")).toArray()) {
        const QJsonObject a = v.toObject();
        d.acknowledgements.append({text(a, "lib"), text(a, "author"), text(a, "link")});
    }
    // Sorted here so that the JSON may list libraries in any order; names that differ only in case
    // keep their order from the document.
    std::stable_sort(d.acknowledgements.begin(), d.acknowledgements.end(),
                     [](const Acknowledgement& a, const Acknowledgement& b) {
                         return a.lib.compare(b.lib, Qt::CaseInsensitive) < 0;
                     });
    return d;
}

QUrl ProductData::feedbackIssueUrl(const QString& query) const
{
    // The parts are joined as they are, so `query` must bring its own "?" and be percent-encoded
    // already: strict parsing makes a malformed result an invalid URL instead of repairing it.
    return QUrl(feedbackHost + feedbackPath + query, QUrl::StrictMode);
}

QUrl ProductData::supportMailUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // With only a scheme and a path, the URL reads "mailto:" followed by the address, without
    // slashes.
    url.setPath(supportEmail);
    return url;
}

QUrl ProductData::productSiteUrl() const
{
    // Appended as plain text, so the stored address must carry no query or fragment of its own.
    return QUrl(productSite + QStringLiteral("?ref=about"));
}

QString ProductData::productSiteLabel() const
{
    // The host is found only when the stored address has its scheme; without one the label is
    // empty.
    return QUrl(productSite).host();
}

QUrl ProductData::otherAppMenuUrl() const
{
    return QUrl(otherAppSite + QStringLiteral("?utm_source=quillmarsh&utm_content=moremenu&utm_medium=ui"));
}

QUrl ProductData::otherAppProjectUrl() const
{
    QUrl url(otherAppProjectPage);
    // Starts from the page's existing query, so parameters already in the stored address survive
    // beside "ref".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("ref"), otherAppProjectRef);
    url.setQuery(query);
    return url;
}

QString ProductData::assetPath(const QString& asset)
{
    return QStringLiteral(":/product/%1.svg").arg(asset);
}
