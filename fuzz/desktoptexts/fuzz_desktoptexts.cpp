// The small parsers of the desktop layer over arbitrary text. The first byte
// picks one: 0 the hotkey text form, 1 a local-socket message, 2 a "," list
// of numbers, 3 unit names and stored task records. Checks: a parsed hotkey
// reads back the same from its text form; a split message gives back its
// text; number lists hold at most 100 numbers and no 0; escaped names turn
// back into the name.
#include "../fuzzstart.h"
#include "desktop/scheduledtask.h"
#include "desktop/unitname.h"
#include "hotkey.h"
#include "ipcsocket.h"
#include "schedule.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString text = QString::fromUtf8(bytes);

    switch (which) {
    case 0: {
        QT_EXT::Hotkey h;
        h.fromString(text);
        (void)h.displayText();
        if (h.key() > 0) {
            QT_EXT::Hotkey back;
            back.fromString(h.toString());
            check(back.modifiers() == h.modifiers() && back.key() == h.key());
        }
        break;
    }
    case 1: {
        uint command = 0;
        QString rest;
        if (QT_EXT::IPCSocket::splitMessage(text, &command, &rest)) {
            const int bar = text.indexOf(QLatin1Char('|'));
            check(bar >= 0 && text.mid(bar + 1) == rest);
        } else {
            check(!text.contains(QLatin1Char('|')));
        }
        break;
    }
    case 2: {
        const QList<int> numbers = QT_EXT::Schedule::readNumberList(text);
        check(numbers.size() <= 100 && !numbers.contains(0));
        QT_EXT::Schedule s;
        s.setWeeklyDaysText(text);
        s.setMonthlyDateText(text);
        check(s.trigger().Type.MonthlyDate.rgfMonths == 4095);
        break;
    }
    case 3: {
        const QString unit = PlatformDesktop::UnitName::fromTaskName(text);
        check(PlatformDesktop::UnitName::toTaskName(unit) == text);
        bool ok = false;
        (void)PlatformDesktop::UnitName::unescape(text, &ok);
        (void)PlatformDesktop::ScheduledTask::fromEncodedLine(bytes, &ok);
        break;
    }
    }
    return 0;
}
