// A drag source for display tests: a small window that, when pressed, drags the files given on the command line
// through the window system's drag and drop, then prints the action the drop target answered and exits.
//
//   quill_drag_source [--at X,Y] [--offer copy|copymove] [--web-link] FILE...
//
// --offer copy allows the target only a copy, as a source that offers XdndActionCopy alone. --web-link offers the
// files as a browser offers a link, in "text/x-moz-url" alone (the address, a newline and a title, in UTF-16).
// Prints "ready X Y W H" (the window's frame on screen) once the window is shown, and after the drag
// "action copy", "action move", "action link" or "action ignore".
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

const char* actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

class DragSource : public QWidget {
public:
    DragSource(QList<QUrl> urls, Qt::DropActions offered, bool webLink)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_urls(std::move(urls)),
          m_offered(offered), m_webLink(webLink)
    {
        setObjectName(QStringLiteral("DragSource"));
        setWindowTitle(QStringLiteral("quill-drag-source"));
        resize(60, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 120, 200)); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_started)
            return;
        m_started = true;
        auto* mime = new QMimeData;
        if (m_webLink) {
            const QString link = m_urls.first().toString() + QStringLiteral("\n") + m_urls.first().fileName();
            mime->setData(QStringLiteral("text/x-moz-url"),
                          QByteArray(reinterpret_cast<const char*>(link.utf16()), link.size() * 2));
        } else {
            mime->setUrls(m_urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction preferred = m_offered.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
        const Qt::DropAction result = drag->exec(m_offered, preferred);
        std::printf("action %s\n", actionName(result));
        std::fflush(stdout);
        // The target fetches the dragged data after the release: stay to hand it over.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> m_urls;
    Qt::DropActions m_offered;
    bool m_webLink;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPoint at(20, 20);
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    bool webLink = false;
    QList<QUrl> urls;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--at") && i + 1 < args.size()) {
            const QStringList xy = args[++i].split(QLatin1Char(','));
            if (xy.size() == 2)
                at = QPoint(xy[0].toInt(), xy[1].toInt());
        } else if (args[i] == QLatin1String("--offer") && i + 1 < args.size()) {
            offered = args[++i] == QLatin1String("copy") ? Qt::DropActions(Qt::CopyAction)
                                                         : (Qt::CopyAction | Qt::MoveAction);
        } else if (args[i] == QLatin1String("--web-link")) {
            webLink = true;
        } else {
            urls.append(QUrl::fromLocalFile(QFileInfo(args[i]).absoluteFilePath()));
        }
    }
    if (urls.isEmpty()) {
        std::fprintf(stderr, "usage: quill_drag_source [--at X,Y] [--offer copy|copymove] [--web-link] FILE...\n");
        return 2;
    }
    DragSource source(urls, offered, webLink);
    source.move(at);
    source.show();
    QTimer::singleShot(200, &source, [&source] {
        const QRect frame(source.mapToGlobal(QPoint(0, 0)), source.size());
        std::printf("ready %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
        std::fflush(stdout);
    });
    return app.exec();
}
