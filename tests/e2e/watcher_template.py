"""A python3-dbusmock template: a tray's StatusNotifierWatcher that takes
every item's registration and says a host shows them (the parameter
"host": false says none does). Calls are recorded by the mock."""
import dbus

BUS_NAME = "org.kde.StatusNotifierWatcher"
MAIN_OBJ = "/StatusNotifierWatcher"
MAIN_IFACE = "org.kde.StatusNotifierWatcher"
SYSTEM_BUS = False


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [("RegisterStatusNotifierItem", "s", "", "")])
    mock.AddProperties(MAIN_IFACE, {
        "IsStatusNotifierHostRegistered": dbus.Boolean(parameters.get("host", True)),
        "ProtocolVersion": dbus.Int32(0),
    })
