/*
 * Creates the attached object with its input as parent, so the two are destroyed together.
 */
#include "app/input_reading.h"

#include <QtQml/qqml.h>

InputReading* InputReading::qmlAttachedProperties(QObject* input) {
    return new InputReading(input);
}

const InputReading* InputReading::of(const QObject* input) {
    // The false stops Qt from creating a reading for an input that declares none.
    return qobject_cast<const InputReading*>(
        qmlAttachedPropertiesObject<InputReading>(input, false));
}
