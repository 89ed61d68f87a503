#pragma once

#include "Features/SubfolderMenu/DirectoryMenuEnvironment.h"
#include "fakes/FakeInteraction.h"

#include <QFuture>
#include <QPromise>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// Rows the test hands out by hand: every fetch waits until the test answers it.
class FakeDirectoryProvider final : public DirectoryProviding {
public:
    struct Request {
        QUrl folder;
        std::shared_ptr<QPromise<DirectoryFetchResult>> promise;
    };
    explicit FakeDirectoryProvider(std::vector<Request>& requests) : m_requests(requests) {}

    QFuture<DirectoryFetchResult> fetch(const QUrl& folder) override
    {
        auto promise = std::make_shared<QPromise<DirectoryFetchResult>>();
        promise->start();
        m_requests.push_back({folder, promise});
        return promise->future();
    }

private:
    std::vector<Request>& m_requests;
};

// The environment of menus under test: the fake clock, a pointer the test moves, fake rows, a fixed operation.
class FakeMenuWorld {
public:
    FakeMenuWorld()
    {
        env.time = &clock;
        env.pointerPosition = [this] { return pointer; };
        env.makeProvider = [this] { return std::make_shared<FakeDirectoryProvider>(requests); };
        env.modifiers = [this] { return altHeld ? Qt::KeyboardModifiers(Qt::AltModifier) : Qt::KeyboardModifiers(); };
    }

    static DirectoryItem item(const QString& name, bool hasChildren)
    {
        return {name, QUrl::fromLocalFile(QStringLiteral("/fav/") + name + QLatin1Char('/')), hasChildren};
    }
    static DirectoryFetchResult listed(const QList<DirectoryItem>& items)
    {
        return {DirectoryFetchResult::Status::listed, items, {}};
    }

    // Answers the request number `index` (in the order the fetches were made).
    void answer(size_t index, const DirectoryFetchResult& result)
    {
        auto& promise = requests.at(index).promise;
        promise->addResult(result);
        promise->finish();
    }

    FakeClock clock;
    QPoint pointer{-1000, -1000};
    bool altHeld = false;
    std::vector<FakeDirectoryProvider::Request> requests;
    DirectoryMenuEnvironment env;
};
