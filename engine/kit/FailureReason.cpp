#include "FailureReason.h"

#include <QCoreApplication>
#include <cerrno>

namespace
{
thread_local QString t_reason;
} // namespace

void setFailureReason(const QString& reason)
{
    t_reason = reason;
}

void addFailureContext(const QString& context)
{
    t_reason = t_reason.isEmpty() ? context : context + QStringLiteral(": ") + t_reason;
}

QString failureReason()
{
    return t_reason;
}

void clearFailureReason()
{
    t_reason.clear();
}

QString byteLimitText(qint64 bytes)
{
    constexpr qint64 kGiB = qint64(1) << 30;
    if (bytes >= kGiB && bytes % kGiB == 0)
        return QStringLiteral("%1 GiB").arg(bytes / kGiB);
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

QString overLimitReason(int w, int h, qint64 maxBytes)
{
    return QCoreApplication::translate("FailureReason", "大きすぎます: %1×%2 画素は上限の %3 を超えます")
        .arg(w)
        .arg(h)
        .arg(byteLimitText(maxBytes));
}

QString outOfMemoryReason(int w, int h)
{
    return QCoreApplication::translate("FailureReason", "ﾒﾓﾘが足りません (%1×%2 画素)").arg(w).arg(h);
}

QString openFailureReason(int errnoValue)
{
    if (errnoValue == ENOENT)
        return QCoreApplication::translate("FailureReason", "ﾌｧｲﾙがありません");
    return QCoreApplication::translate("FailureReason", "ﾌｧｲﾙを開けません (%1)")
        .arg(qt_error_string(errnoValue));
}
