#include "Zandle/Settings/NewSnapshotName.h"

#include <QCoreApplication>

#include "ZandleCore/Store/SnapshotName.h"

namespace zandle {
namespace {

class SnapshotName {
    Q_DECLARE_TR_FUNCTIONS(SnapshotName)

public:
    static QString named(const std::string& time) {
        return tr("Snapshot %1").arg(QString::fromStdString(time));
    }
};

}  // namespace

std::string newSnapshotName(Date date) {
    return SnapshotName::named(snapshotTimeText(date)).toStdString();
}

}  // namespace zandle
