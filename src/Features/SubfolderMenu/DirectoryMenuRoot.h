#pragma once

#include "Core/Interaction/CascadeLevel.h"
#include "Features/SubfolderMenu/DirectoryMenu.h"

#include <QPointer>

class QScreen;

// The open root subfolder menu (the global `directoryMenu`): at most one, replaced by each opening. A menu that
// closes by itself stays held until it is released. GUI thread only.
class DirectoryMenuRoot {
public:
    static DirectoryMenuRoot& shared();

    // Opens the menu of `root` beside `anchorInScreen`: closes the menu held now, lists `root` inside its bookmark's
    // access, and once the rows are there places, shows and holds the new menu. A failed or empty listing holds no
    // menu; refused access keeps what was held. Only the newest request opens a menu: an answer that arrives after
    // a later request, or after closeDirectoryMenu(), is dropped.
    void open(const QUrl& root, const QRectF& anchorInScreen, QScreen* sourceScreen,
              DirectoryMenu::SelectHandler select, DirectoryMenu::DropHandler drop,
              const DirectoryMenuEnvironment& environment);

    DirectoryMenu* menu() const { return m_menu; }
    // closeDirectoryMenu() and releaseDirectoryMenu().
    void close();
    void release();

private:
    void hold(DirectoryMenu* menu);

    QPointer<DirectoryMenu> m_menu;
    RequestGeneration m_requests;
};

// Closes the held root menu and every level below it (the reference stays), and drops listings still under way.
void closeDirectoryMenu();
// Lets go of the held root menu. Callers close it first.
void releaseDirectoryMenu();
