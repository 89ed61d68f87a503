// Found first on the include path of the layers below the widgets: every Qt widget header starts by including this
// one, so a widget include there stops the build here.
#error "Qt widgets belong to the UI layer (Views, Features, Legacy); this layer must not include them"
