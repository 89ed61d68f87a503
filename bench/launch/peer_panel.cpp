// The peer of the launch and show benchmarks: a plain Qt Widgets program that shows a window like the control panel
// with 16 tiles: frameless and on top, a toolbar row, and 16 tiles in a grid, each with its label drawn and a folder's
// icon from the same theme lookup the program makes (the content type's icon, its generic icon, "folder", else the
// same bundled drawing). KEYS ("ctrl+alt+k") hides and shows the window on their release, through a key grab on a
// connection of its own as the program's shortcut does.
//   peer_panel WIDTH HEIGHT FOLDERS_ROOT KEYS
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSocketNotifier>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xlib.h>

#include <cstdio>

namespace {

// Each lookup runs only if the one before gave a null icon, so the bundled drawing is reached only
// when the theme has none of the three names. The content type comes from the path itself: an
// existing directory resolves to inode/directory, while a path that does not exist can only be
// judged by its name.
QIcon folderIcon(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icons/folder.svg"));
    return icon;
}

class Tile : public QWidget {
public:
    Tile(QIcon icon, QString label, QColor tint, QWidget* parent)
        : QWidget(parent), m_icon(std::move(icon)), m_label(std::move(label)), m_tint(tint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 pixel inset on each side is the only gap between tiles: the grid's spacing is 0,
        // so neighbours stand 4 pixels apart.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        painter.fillPath(shape, m_tint);
        // The icon is half the shorter side, centred, 6 pixels from the top, and the label fills
        // what is left down to 4 pixels above the bottom. A 60x60 tile gives side 30, an icon at x
        // 15 and y 6 whose bottom() is 35, and a text box from y 39, 17 high, ending at 56.
        const int side = qMin(width(), height()) / 2;
        const QRect iconBox((width() - side) / 2, 6, side, side);
        m_icon.paint(&painter, iconBox);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textBox(4, iconBox.bottom() + 4, width() - 8, height() - iconBox.bottom() - 8);
        // Eliding in the middle keeps the number at the end of a long label, which tells the tiles
        // apart.
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop,
                         fontMetrics().elidedText(m_label, Qt::ElideMiddle, textBox.width()));
    }

private:
    QIcon m_icon;
    QString m_label;
    QColor m_tint;
};

// Toggles `window` when the grabbed combination is let go.
class KeyToggle : public QObject {
public:
    // Without a display the constructor stops early: no grab, no notifier, and the window simply
    // stays as it is.
    KeyToggle(QWidget* window, const QString& keys) : m_window(window)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        unsigned int modifiers = 0;
        // "ctrl+alt+k" gives ControlMask | Mod1Mask and the keycode of k. Names are matched in
        // lower case, and of several parts that are not modifiers the last one wins.
        for (const QString& part : keys.split(QLatin1Char('+'))) {
            if (part == QLatin1String("ctrl"))
                modifiers |= ControlMask;
            else if (part == QLatin1String("alt"))
                modifiers |= Mod1Mask;
            else if (part == QLatin1String("shift"))
                modifiers |= ShiftMask;
            else
                m_keycode = XKeysymToKeycode(m_display, XStringToKeysym(part.toLatin1().constData()));
        }
        // A grab matches the modifier state exactly, so Caps Lock or Num Lock (usually Mod2) being
        // on would defeat a single grab; hence one for each combination of the two.
        for (unsigned int lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
            XGrabKey(m_display, m_keycode, modifiers | lock, DefaultRootWindow(m_display), True, GrabModeAsync,
                     GrabModeAsync);
        // The grabs would otherwise sit in Xlib's output buffer, since readEvents() runs only once
        // the socket has something to read.
        XFlush(m_display);
        m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
    ~KeyToggle() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

private:
    void readEvents()
    {
        // Drain the whole queue: Xlib may take several events off the socket in one read, and
        // those left queued would not wake the notifier again.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // The grab delivers the press too; acting on it as well would toggle the window twice
            // per tap.
            if (event.type == KeyRelease && static_cast<int>(event.xkey.keycode) == m_keycode)
                m_window->setVisible(!m_window->isVisible());
        }
    }

    // Not owned; it must outlive this object.
    QWidget* m_window;
    Display* m_display = nullptr;
    int m_keycode = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: peer_panel WIDTH HEIGHT FOLDERS_ROOT KEYS\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // launch_watch compares titles exactly, so its NAME argument has to be "peer" for this
    // program.
    window.setWindowTitle(QStringLiteral("peer"));
    window.setFixedSize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());

    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* toolbar = new QHBoxLayout;
    const QIcon file(QStringLiteral(":/icons/file.svg"));
    const QIcon folder(QStringLiteral(":/icons/folder.svg"));
    for (const QString& text : {QStringLiteral("Set 1"), QStringLiteral("More")}) {
        auto* button = new QToolButton(&window);
        button->setText(text);
        button->setIcon(file);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        toolbar->addWidget(button);
    }
    // Pushes the two folder buttons that follow to the right end of the row.
    toolbar->addStretch();
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(&window);
        button->setIcon(folder);
        button->setAutoRaise(true);
        toolbar->addWidget(button);
    }
    column->addLayout(toolbar);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    const QString root = QString::fromLocal8Bit(argv[3]);
    for (int i = 0; i < 16; ++i) {
        // The same names seed_config uses under its root, though it creates no folder for numbers
        // 8, 13 and 16, whose tiles are of other kinds.
        const QString name = QStringLiteral("Folder %1").arg(i + 1);
        // Steps of 47 degrees, wrapped below 360 as fromHsv needs, give each tile its own hue:
        // tile 8 gets 376 % 360 = 16. Cells fill row by row, so tile 6 lands in row 1, column 2.
        grid->addWidget(new Tile(folderIcon(root + QLatin1Char('/') + name), name,
                                 QColor::fromHsv((i * 47) % 360, 60, 230), &window),
                        i / 4, i % 4);
    }
    // The stretch of 1 gives the grid the height the toolbar leaves.
    column->addLayout(grid, 1);

    // Made before the window is shown, so the keys are already requested when a watcher sees it
    // mapped, and declared after the window, so it is destroyed first.
    KeyToggle toggle(&window, QString::fromLocal8Bit(argv[4]));
    window.show();
    return app.exec();
}
