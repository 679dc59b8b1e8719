// bed_identity: which room or bed of a plan a row stands for, as the room matrix, the Gantt
// chart's rows and the quick reservation all carry it, and copy it as one.
#pragma once

#include <QString>

namespace engines::availability {

struct bed_identity {
    QString room;
    QString bedkey = QStringLiteral("++");   // "++" the room, " 1".."99" a bed
    QString rtype;
    int bed = 0, sparebed = 0;               // the room's beds and spare beds

    bed_identity& identity() { return *this; }
    const bed_identity& identity() const { return *this; }
};

}  // namespace engines::availability
