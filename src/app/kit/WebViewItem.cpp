#include "WebViewItem.h"

#include "moc_WebViewItem.cpp"
