/*
 * Builds the list of reserved Types on first use and checks names against it, one by one.
 */
#include "core/SettingsTypes.h"

namespace settingtypes {

const QStringList& all()
{
    static const QStringList types = {TaxCode,   Payment,   Card,        Currency,  CreditTerm, DefaultTaxCode,
                                      DefaultPayment, Surcharge, SageODBC, Intermec, EPOS,     CardKey,
                                      Template,  LabelSize, BarcodeSize, LabelField};
    return types;
}

bool isReserved(const QString& name)
{
    // Blanks at either end are ignored: " card_key " counts as CARD_KEY.
    const QString n = name.trimmed();
    for (const QString& t : all())
        if (t.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace settingtypes
