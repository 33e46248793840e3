#include "settings/settingsstore.h"

#include "platform/defaultdirs.h"

#include <QSettings>

namespace {
const char *const configFile = "./config.ini";

const char *const drawKeys[DrawPropertyCount] = {
    "PointWidth",     "PointColor",    "LineWidth",     "LineColor",     "TextSize",
    "TextColor",      "Antialiasing",  "QuickSavePath", "DrawCrossWidth", "DrawCrossColor",
    "RingDistance1",  "RingDistance2", "LineDistance1", "LineDistance2",
};
}  // namespace

QString drawSettingKey(DrawProperty property)
{
    const int index = int(property);
    if (index < 0 || index >= DrawPropertyCount)
        return QString();
    return QString::fromLatin1(drawKeys[index]);
}

DrawProperties readDrawSettings()
{
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup("draw");
    DrawProperties map;
    for (int i = 0; i < DrawPropertyCount; ++i) {
        const auto property = DrawProperty(i);
        const QVariant value = settings.value(drawKeys[i]);
        if (property == QuickSavePath && value.toString().isEmpty())
            map.insert(property, platformDefaultDir("D:/"));
        else
            map.insert(property, value);
    }
    settings.endGroup();
    return map;
}

void writeDrawSetting(DrawProperty property, const QVariant &value)
{
    const QString key = drawSettingKey(property);
    if (key.isEmpty())
        return;
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup("draw");
    settings.setValue(key, value);
    settings.endGroup();
}

bool readIsDebug()
{
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup("base");
    const bool debug = settings.value("isDebug").toString().contains(QLatin1String("true"));
    settings.endGroup();
    return debug;
}

QString readFilePath()
{
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup("base");
    const QString dir = settings.value("filePath").toString();
    settings.endGroup();
    return dir;
}

void writeFilePath(const QString &dir)
{
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup("base");
    settings.setValue("filePath", dir);
    settings.endGroup();
}
