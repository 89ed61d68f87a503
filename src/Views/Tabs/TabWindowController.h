#pragma once

#include "Views/Tabs/TabWindow.h"

#include <QObject>
#include <QPointer>

// Owns the two edge tabs: shows or closes each by "positionLeft" / "positionRight" and places it, again whenever
// "window.reload" is posted (screen change, position setting changed) and on a switch of virtual desktop. Made
// once; applies the stored appearance when it is made.
class TabWindowController : public QObject {
    Q_OBJECT
public:
    // The program's one controller, made on first use with the frame of the pointer's screen and the platform's
    // global input. Its opener is set with setActionPanelOpener().
    static TabWindowController& shared();

    TabWindowController(TabWindow::ScreenFrame screenFrame, GlobalInputMonitor* input, QObject* parent = nullptr);
    ~TabWindowController() override;

    void setActionPanelOpener(TabWindow::Opener opener) { m_opener = std::move(opener); }

    TabWindow* tabWindowLeft() const { return m_tabWindowLeft; }
    TabWindow* tabWindowRight() const { return m_tabWindowRight; }

    // Shows or closes each tab by its setting, then places it (a closed one too).
    void updateTabs();

private:
    void registerObservers();
    void desktopChanged();

    TabWindow::Opener m_opener;
    QPointer<TabWindow> m_tabWindowLeft;
    QPointer<TabWindow> m_tabWindowRight;
    QMetaObject::Connection m_windowReloadObserver;
    QMetaObject::Connection m_activeSpaceDidChangeObserver;
};
