#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Field names with their texts, in the order the backend's body lists them.
using FieldErrors = QList<QPair<QString, QString>>;
