#include "platform/db/Field.h"

#include "platform/db/DayNumber.h"

#include <cmath>

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Double: {
        const double number = m_value.toDouble();
        if (number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = m_value.toDateTime();
        return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("dd/MM/yyyy"))
                                            : moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return m_value.toString();
    }
}

int Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    return int(std::lround(m_value.toDouble()));
}

QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    // An expression computed by the engine arrives as its day number.
    return DayNumber::toDateTime(m_value.toDouble());
}
