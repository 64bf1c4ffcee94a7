#include "TimetableLayout.h"

#include "moc_TimetableLayout.cpp"
