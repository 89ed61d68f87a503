/*
 * Runs a small two-page feedback form. The page on show is the only record of whether a note has
 * gone out: `send()` turns the stack to page 1, `sendAnother()` turns it back to page 0, and
 * `didSend()` reads the index. The outside world is reached through the callbacks in `m_env`, with
 * fallbacks where `pick` or `dismiss` is left out. The reason for not sending must be read before
 * the pages are built, because `form()` lays itself out by `canSend()`.
 */
#include "Views/Feedback/SendSmileView.h"

#include "Views/Shared/Palette.h"
#include "Views/Shared/Symbols.h"
#include "Views/Shared/Typography.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Fixes the format to plain text, as QLabel would otherwise guess and could read angle brackets as
// markup. This matters most for `m_cannotSend`, whose wording comes from the caller.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The reward line's rounded ground.
class RewardLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Button));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The painter has to be finished before the base class opens its own on the same widget,
        // since Qt allows one active painter per device. The ground goes first so that the text
        // lands on top of it.
        p.end();
        QLabel::paintEvent(event);
    }
};
} // namespace

const QStringList& SendSmileView::rewards()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList lines{
        QStringLiteral("You just made my day. 🧡"),
        QStringLiteral("You unlocked the “Feedback Hero” badge. 🏅"),
        QStringLiteral("Somewhere, a developer is smiling back. 😄"),
        QStringLiteral("Your smile just gave Quillmarsh more energy. ⚡️"),
        QStringLiteral("Tiny message, big impact. Thank you! 🙌"),
        QStringLiteral("You just boosted Quillmarsh’s happiness meter. 📈✨"),
        QStringLiteral("Somewhere in the code, a tiny bug just gave up voluntarily. 🐛➡️🚪"),
        QStringLiteral("Your smile has been forwarded to the positivity department. 🌈"),
        QStringLiteral("A secret team of penguins is now celebrating you. 🐧🎉"),
        QStringLiteral("You just powered up the developer by +10 energy. ⚡️😄"),
    };
    return lines;
}

SendSmileView::SendSmileView(Environment environment, QWidget* parent) : QWidget(parent), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("SendSmileView"));
    // Filled in when the caller gives no picker, so `send()` can call `m_env.pick` without a
    // check. `bounded(count)` yields 0 up to but not including `count`: for ten lines, 0 to 9.
    if (!m_env.pick)
        m_env.pick = [](int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)); };
    // Read once, ahead of `form()`, which hides the editor and disables Send by it. A reason that
    // changes later is not noticed by this view.
    if (m_env.cannotSend)
        m_cannotSend = m_env.cannotSend();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("smileStack"));
    m_stack->setFixedSize(360, 230);
    // The order of these two calls gives the pages their indexes, 0 for the form and 1 for the
    // thanks. `didSend()`, `send()` and `sendAnother()` rely on those numbers.
    m_stack->addWidget(form());
    m_stack->addWidget(thanks());
    outer->addWidget(m_stack);
    // The stack is fixed at 360 by 230, so with the 20 px margins the hint comes to 400 by 270,
    // and turning the page does not resize the view.
    setFixedSize(sizeHint());
}

QWidget* SendSmileView::form()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("smileForm"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel* emoji = plain(QStringLiteral("🥳"), page);
    Typography::makeHeaderSymbol(emoji);
    header->addWidget(emoji, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel* headline = plain(tr("Send a smile to the dev"), page);
    Typography::makeSemibold(headline);
    QLabel* sub = plain(tr("Tell me what made you smile in Quillmarsh today."), page);
    sub->setWordWrap(true);
    useSecondaryText(sub);
    titles->addWidget(headline);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    v->addLayout(header);

    m_editor = new QTextEdit(page);
    m_editor->setObjectName(QStringLiteral("smileMessage"));
    // Pasted formatting is dropped on entry, so what the user sees matches the plain text that
    // `message()` hands on.
    m_editor->setAcceptRichText(false);
    // Tab moves on to the buttons instead of typing a tab character, which keeps the form usable
    // by keyboard.
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(100);
    m_editor->document()->setDocumentMargin(8);
    v->addWidget(m_editor, 1);
    // The editor is hidden here and not left out, because `message()`, `sendAnother()` and callers
    // of `editor()` use the pointer without a null check.
    if (!canSend()) {
        // Nothing typed here could go anywhere: the reason takes the editor's place.
        m_editor->hide();
        auto* unavailable = new QHBoxLayout;
        unavailable->setSpacing(8);
        auto* symbol = new QLabel(page);
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 20,
                                          systemColor(SystemColor::orange), devicePixelRatioF()));
        unavailable->addWidget(symbol, 0, Qt::AlignTop);
        QLabel* reason = plain(m_cannotSend, page);
        reason->setObjectName(QStringLiteral("smileUnavailable"));
        reason->setWordWrap(true);
        reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Lets the user select the reason with the mouse and copy it.
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        unavailable->addWidget(reason, 1);
        v->addLayout(unavailable, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), page);
    cancel->setObjectName(QStringLiteral("cancel"));
    // In a dialog an auto-default button becomes the default when it gets focus. Turning that off
    // keeps Send the default while Cancel has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &SendSmileView::dismiss);
    m_send = new QPushButton(Symbols::icon(QStringLiteral("paperplane.fill")), tr("Send"), page);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setAutoDefault(false);
    m_send->setDefault(true); // drawn as the prominent button; Return is handled by the view
    m_send->setEnabled(canSend());
    connect(m_send, &QPushButton::clicked, this, &SendSmileView::send);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    v->addLayout(buttons);
    return page;
}

QWidget* SendSmileView::thanks()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("smileThanks"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    v->addStretch(1);
    QLabel* title = plain(tr("🎉 Thank you!"), page);
    Typography::makeHeadline(title);
    v->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* body = plain(tr("Your smile has been sent. You’re officially awesome."), page);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter);
    body->setContentsMargins(8, 0, 8, 0);
    v->addWidget(body);
    // Stays without text until `send()` fills it, which happens before this page is turned to.
    m_reward = new RewardLabel(page);
    m_reward->setObjectName(QStringLiteral("reward"));
    m_reward->setTextFormat(Qt::PlainText);
    m_reward->setWordWrap(true);
    m_reward->setAlignment(Qt::AlignHCenter);
    m_reward->setContentsMargins(10, 10, 10, 10);
    v->addWidget(m_reward);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* again = new QPushButton(Symbols::icon(QStringLiteral("face.smiling")), tr("Send another"), page);
    again->setObjectName(QStringLiteral("sendAnother"));
    again->setAutoDefault(false);
    connect(again, &QPushButton::clicked, this, &SendSmileView::sendAnother);
    auto* close = new QPushButton(tr("Close"), page);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &SendSmileView::dismiss);
    buttons->addWidget(again);
    buttons->addWidget(close);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
    return page;
}

bool SendSmileView::didSend() const
{
    return m_stack->currentIndex() == 1;
}

QString SendSmileView::message() const
{
    return m_editor->toPlainText();
}

void SendSmileView::send()
{
    // These checks are needed besides the disabled button, because the Return key calls this slot
    // directly. They stop a second call made while the `send` callback is still running, a call
    // from the thanks page, and one where nothing can go out. An empty editor is no obstacle: the
    // note is then the emoji alone.
    if (m_isSending || didSend() || !canSend())
        return;
    m_isSending = true;
    m_send->setEnabled(false);
    const QString text = QStringLiteral("🥳 ") + message();
    if (m_env.send)
        m_env.send(text);
    const QStringList& lines = rewards();
    // The picker may come from the caller, so its result is forced into the list: with ten lines,
    // 12 becomes 9 and -3 becomes 0. The empty case is split off first, because `std::clamp` needs
    // an upper bound that is not below the lower one.
    m_rewardText =
        lines.isEmpty() ? QString() : lines.at(std::clamp(m_env.pick(lines.size()), 0, int(lines.size()) - 1));
    m_reward->setText(m_rewardText);
    // An empty reward would still paint its rounded ground, so the label is hidden then.
    m_reward->setVisible(!m_rewardText.isEmpty());
    m_isSending = false;
    // Enabled again before the page turns, so the button is ready when `sendAnother()` brings the
    // form back.
    m_send->setEnabled(true);
    m_stack->setCurrentIndex(1);
}

void SendSmileView::sendAnother()
{
    // Clears the note just sent. `m_rewardText` keeps the last reward until the next `send()`
    // replaces it.
    m_editor->clear();
    m_stack->setCurrentIndex(0);
    m_editor->setFocus();
}

void SendSmileView::dismiss()
{
    // The callback replaces closing the window and does not add to it: a caller that supplies one
    // has to close the window itself.
    if (m_env.dismiss)
        m_env.dismiss();
    else if (QWidget* w = window())
        w->close();
}

void SendSmileView::keyPressEvent(QKeyEvent* event)
{
    // The editor keeps Return for line breaks; it reaches here only from elsewhere in the form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape with no modifier closes the view from the form page. On the thanks page it falls
        // through to the base class.
        if (!didSend()) {
            dismiss();
            return;
        }
    }
    // `Key_Enter` is the keypad's key. The event counts as handled even when `send()` refuses, so
    // with sending unavailable Return does nothing and goes no further.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !didSend()) {
        send();
        return;
    }
    QWidget::keyPressEvent(event);
}
