#include "QuillApp/QuillApplication.h"

#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Services/Log.h"
#include "Services/Logger.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

QuillApplication::QuillApplication() = default;

QuillApplication::~QuillApplication() = default;

void QuillApplication::start()
{
    Logger::setup();
    m_controlPanel = std::make_unique<ControlPanelWindow>();

    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->addAction(tr("Show Control Panel"), m_controlPanel.get(), &ControlPanelWindow::present);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("Quit Quillmarsh"), qApp, &QCoreApplication::quit);

    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/quillmarsh.svg")), this);
    m_tray->setToolTip(QStringLiteral("Quillmarsh"));
    m_tray->setContextMenu(m_trayMenu.get());
    m_tray->show();

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray host the panel is the only way to reach the program.
        QLOG(QStringLiteral("No system tray is available; showing the control panel."));
        m_controlPanel->present();
    }
}
