#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class DefaultsStore;
class QTimer;
class QWidget;

// Keeps a top-level window's frame in the settings store under a name: saved once a move or resize has come to rest,
// and at once when the window closes or hides and when the program quits; restored on request (before each show).
// A drag of the window across the screen so costs one write of the store, not one per motion. The value is the text
// "x y width height" in screen coordinates (y down).
class WindowFrameAutosave : public QObject {
    Q_OBJECT
public:
    WindowFrameAutosave(QWidget* window, QString frameName, DefaultsStore& store);
    ~WindowFrameAutosave() override;

    const QString& frameName() const { return m_frameName; }

    // The frame stored under the name, when there is a readable one.
    std::optional<QRect> savedFrame() const;
    // Moves and sizes the window to the stored frame, moved whole onto its screen where it does not fit there
    // (keepOnScreen()); false (and nothing changes) when none is stored.
    bool restore();
    // Writes the window's frame now (and drops a pending save).
    void save();
    // Whether a move or resize waits to be written.
    bool hasPendingSave() const;
    // Writes the pending save, if there is one.
    void flush();

    // How long a frame stays unchanged before it is written.
    static constexpr int restMs = 300;

    // Parses and prints the stored text.
    static std::optional<QRect> parse(const QString& text);
    static QString format(const QRect& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_frameName;
    DefaultsStore& m_store;
    QTimer* m_rest;
    bool m_restoring = false;
};
