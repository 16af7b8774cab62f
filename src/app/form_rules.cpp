/*
 * Passes each text to its validator and turns a missing message into empty text.
 */
#include "app/form_rules.h"

#include "utils/validators.h"

QString FormRules::username(const QString& text) const {
    return Validators::username(text).value_or(QString());
}

QString FormRules::password(const QString& text) const {
    return Validators::password(text).value_or(QString());
}
