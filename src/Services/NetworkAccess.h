#pragma once

class QNetworkAccessManager;

// The program's one network access manager: made on first use on the GUI thread and kept until the application
// object goes, so a request outlives the window that started it.
QNetworkAccessManager& sharedNetworkAccess();
