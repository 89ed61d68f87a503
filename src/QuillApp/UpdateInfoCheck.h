#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the launch does about the update-information window, given the version whose information was last handled
// ("0.0" before the first run) and the running version.
struct UpdateInfoOutcome {
    bool openWindow = false;
    std::optional<QString> versionToStore;
    bool operator==(const UpdateInfoOutcome&) const = default;
};

// First run: store the running version, open nothing. Same version: nothing. Stored version lower than the running
// one, compared as version numbers ("2.9" before "2.10"): open and store. Otherwise (a downgrade, or a running
// version that is no version number): nothing.
UpdateInfoOutcome updateInfoOutcome(const QString& stored, const QString& running);

// Reads "updateInfoScreenShownInVersion", opens the update information through `openLink` ("myApp://updateInfo")
// when due, and stores the version as decided.
void runUpdateInfoCheck(const QString& runningVersion, const std::function<void(const QString& link)>& openLink);
