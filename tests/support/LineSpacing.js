.pragma library

// The height a wrapped text must have with `spacing` points between its lines: one line height of
// its font per line, and the spacing only between lines (none under the last).
function wrappedHeight(text, spacing) {
    const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", text);
    metrics.font = text.font;
    const lineHeight = metrics.height;
    metrics.destroy();
    return text.lineCount * lineHeight + (text.lineCount - 1) * spacing;
}
