#pragma once

#include <QStringList>

// The national settings of an embedded session: those of a Brazilian plant. On an Oracle
// server the host's KELTA.SET_NLS_PARAMETERS sets them; the embedded engine has them here,
// in one place, for every built-in that prints or reads numbers and dates.
namespace SessionNls {

inline constexpr char16_t decimalMark = u','; // NLS_NUMERIC_CHARACTERS = ',.'
inline constexpr char16_t groupMark = u'.';
inline constexpr auto dateModel = "DD/MM/YYYY"; // NLS_DATE_FORMAT
inline constexpr auto currency = "R$";          // NLS_CURRENCY
inline constexpr auto isoCurrency = "BRL";      // NLS_ISO_CURRENCY = BRAZIL
// NLS_TERRITORY = BRAZIL: weeks start on Sunday, so the element D of a Sunday is 1.
inline constexpr int firstDayOfWeek = 7; // Qt's day number of Sunday

// NLS_DATE_LANGUAGE = BRAZILIAN PORTUGUESE.
inline const QStringList &monthNames()
{
    static const QStringList names{"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                   "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    return names;
}
inline const QStringList &monthAbbreviations()
{
    static const QStringList names{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    return names;
}
// From Sunday.
inline const QStringList &dayNames()
{
    static const QStringList names{"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                                   "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
    return names;
}
inline const QStringList &dayAbbreviations()
{
    static const QStringList names{"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
    return names;
}

} // namespace SessionNls
