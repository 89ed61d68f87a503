/*
 * Switches the application's style and palette to match one stored text value. The look in force
 * at the first call is captured before anything changes, and the default branch goes back to that
 * copy. Where a branch changes the style it does so before setting the palette, since a change of
 * style can reset the palette.
 */
#include "Views/Shared/Appearance.h"

#include "Model/Settings.h"
#include "Platform/DefaultsStore.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct StartLook {
    QPalette palette;
    QString styleName;
};

// The desktop's look as the program started, kept before the first change.
const StartLook& startLook()
{
    // Filled on the first call only, so that call has to come before any setStyle or setPalette
    // here.
    static const StartLook look{QApplication::palette(),
                                QApplication::style() ? QApplication::style()->name() : QString()};
    return look;
}

void useFusion()
{
    // compare gives 0 for equal names, so a non-zero result means another style is in use; with
    // Fusion already set, restyling the widgets is skipped.
    if (QApplication::style() && QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace

QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    const QColor text(235, 235, 240);
    const QColor disabled(128, 128, 133);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(58, 58, 62));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 69, 58));
    p.setColor(QPalette::Light, QColor(80, 80, 85));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 43));
    p.setColor(QPalette::Dark, QColor(20, 20, 22));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(64, 156, 255));
    // setColor without a group writes all groups, so these lines must follow the general ones:
    // Text is first 235, 235, 240 everywhere, then 128, 128, 133 when disabled.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

QPalette lightPalette()
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QPalette p = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    // The factory hands over ownership; the palette is a value of its own and outlives the style.
    delete fusion;
    return p;
}

void applyStoredAppearance()
{
    const StartLook& start = startLook();
    const QString stored = sharedDefaults().textValue(Settings::appearance.name()).value_or(QString());
    if (stored == QLatin1String("2")) {
        useFusion();
        QApplication::setPalette(darkPalette());
    } else if (stored == QLatin1String("1")) {
        useFusion();
        QApplication::setPalette(lightPalette());
    } else {
        // With no name recorded for the starting style, only the palette is restored.
        if (!start.styleName.isEmpty() && QApplication::style()
            && QApplication::style()->name().compare(start.styleName, Qt::CaseInsensitive))
            QApplication::setStyle(QStyleFactory::create(start.styleName));
        QApplication::setPalette(start.palette);
    }
}
