#include "WebViewItem.h"
