/*
 * Builds the message for a failed write: a fixed, translatable phrase for each known cause, then
 * ": " and the system's own text. The phrases are looked up under the "AtomicFileWriter"
 * translation context.
 */
#include "platform/WriteFault.h"

#include <QCoreApplication>

QString writeFaultText(WriteFault fault, const QString& systemText)
{
    QString common;
    switch (fault) {
    case WriteFault::NoSpace:
        common = QCoreApplication::translate("AtomicFileWriter", "ﾃﾞｨｽｸに空きがありません");
        break;
    case WriteFault::Quota:
        common = QCoreApplication::translate("AtomicFileWriter", "使える容量の上限 (ｸｫｰﾀ) を超えました");
        break;
    case WriteFault::ReadOnly:
        common = QCoreApplication::translate("AtomicFileWriter", "読み取り専用のﾃﾞｨｽｸです");
        break;
    case WriteFault::Permission:
        common = QCoreApplication::translate("AtomicFileWriter", "書き込む権限がありません");
        break;
    case WriteFault::TooLarge:
        common = QCoreApplication::translate("AtomicFileWriter", "ﾌｧｲﾙが大きすぎます");
        break;
    // Other has no phrase of its own, so it returns early and the system's text is shown without a
    // prefix.
    case WriteFault::Other:
        return systemText;
    }
    return common + QStringLiteral(": ") + systemText;
}
