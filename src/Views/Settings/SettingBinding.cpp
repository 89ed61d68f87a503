/*
 * Ties widgets to stored settings: onChange() filters the store's change signal by key, follow()
 * adds a first run, and toggle() reads through follow() and writes on the checkbox's own signal.
 */
#include "Views/Settings/SettingBinding.h"

#include <QCheckBox>

namespace SettingBinding {

void follow(DefaultsStore& store, const QString& key, QObject* context, std::function<void()> refresh)
{
    // Must come first, because the next line moves `refresh` away.
    refresh();
    onChange(store, key, context, std::move(refresh));
}

void onChange(DefaultsStore& store, const QString& key, QObject* context, std::function<void()> handler)
{
    QObject::connect(&store, &DefaultsStore::changed, context,
                     [key, handler = std::move(handler)](const QString& changed) {
                         if (changed == key)
                             handler();
                     });
}

QCheckBox* toggle(DefaultsStore& store, const Setting<bool>& setting, const QString& objectName)
{
    auto* box = new QCheckBox;
    box->setObjectName(objectName);
    follow(store, setting.name(), box, [box, &store, setting] {
        // Without the blocker, showing a stored value could fire toggled and write it back, even a
        // default for an absent key.
        const QSignalBlocker block(box);
        box->setChecked(setting.read(store));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [&store, setting](bool on) { setting.write(on, store); });
    return box;
}

} // namespace SettingBinding
