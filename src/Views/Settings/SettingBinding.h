#pragma once

#include "Model/Settings.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>

#include <functional>

class QCheckBox;

// Binds controls to stored settings. A control shows the stored value, or the setting's default while the key is
// absent or unusable, and never writes the default. It redraws on every change of its key, whatever made it, and
// writes only when the user picks a different value.
namespace SettingBinding {

// Runs `refresh` now and again after each change of `key` while `context` lives.
void follow(DefaultsStore& store, const QString& key, QObject* context, std::function<void()> refresh);
// Runs `handler` after each change of `key` while `context` lives (not now).
void onChange(DefaultsStore& store, const QString& key, QObject* context, std::function<void()> handler);

// A checkbox bound to `setting`.
QCheckBox* toggle(DefaultsStore& store, const Setting<bool>& setting, const QString& objectName);

// A pop-up bound to `setting`, offering `cases` in their order, each under its settingLabel() (its data is its raw
// value). A stored case that it does not offer selects nothing.
template <SettingEnum E>
QComboBox* picker(DefaultsStore& store, const Setting<E>& setting, const QList<E>& cases, const QString& objectName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    for (const E value : cases)
        box->addItem(settingLabel(value), rawValue(value));
    follow(store, setting.name(), box, [box, &store, setting] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findData(rawValue(setting.read(store))));
    });
    QObject::connect(box, &QComboBox::activated, box, [box, &store, setting](int index) {
        const auto value = settingFromRaw<E>(box->itemData(index).toLongLong());
        if (value && setting.read(store) != *value)
            setting.write(*value, store);
    });
    return box;
}

} // namespace SettingBinding
