#pragma once

#include <QString>

// Usage analytics: sends nothing unless an endpoint and an app key are configured.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void start() = 0;
    virtual void send(const QString& event) = 0;
};
