#pragma once

#include "Model/Area.h"

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>

class QScreen;

// Keeps the main screen's frame and tells the program when the screen arrangement changes, by posting
// "window.reload" (the edge tabs then place themselves again). Several screen signals of one change are handled
// as one: the frame is read again, then one "window.reload" is posted.
class ScreenService : public QObject {
    Q_OBJECT
public:
    using FrameSource = std::function<QRect()>;

    // The one service, created on first use and kept until the process ends.
    static ScreenService& shared();

    // Reads the frame through `frameSource`; `watchScreens` connects the application's screen signals.
    explicit ScreenService(FrameSource frameSource = primaryScreenFrame, bool watchScreens = true,
                           QObject* parent = nullptr);

    QRect screenFrame() const { return m_screenFrame; }

    // Notes a change of the screen parameters; handled once the current batch of screen signals is over.
    void screenParametersChanged();

    // The main screen's geometry, or an empty frame when no screen is attached.
    static QRect primaryScreenFrame();
    // The frame of the screen that holds the desktop's outer edge on `area`'s side: the leftmost screen for the left
    // edge, the rightmost for the right one, so that no tab sits on the seam between two screens. Of screens that
    // share that edge (one above the other) the one holding `pointer`, else the first listed. Empty without screens.
    static QRect outerScreenFrame(const QList<QRect>& screens, Area area, const QPoint& pointer);
    // The same over the application's screens, the main screen listed first.
    static QRect outerScreenFrame(Area area, const QPoint& pointer);
    // "(x, y, width, height)" with one decimal each.
    static QString frameDescription(const QRect& frame);

private:
    void watch(QScreen* screen);
    void applyChange();

    FrameSource m_frameSource;
    QRect m_screenFrame;
    bool m_changePending = false;
};
