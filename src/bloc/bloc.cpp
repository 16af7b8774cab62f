/*
 * Defines the logging category behind the warnings of the Bloc template.
 */
#include "bloc/bloc.h"

Q_LOGGING_CATEGORY(lcBloc, "Bloc")
