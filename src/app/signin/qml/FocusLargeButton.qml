import QtQuick
import Orvel.Kit

// The app's large button as the sign-in steps use it: a disabled button is drawn at 0.6 opacity.
LargeRoundedButton {
    opacity: enabled ? 1.0 : 0.6
}
