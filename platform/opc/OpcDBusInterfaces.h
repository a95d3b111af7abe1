#pragma once

#include <QString>
#include <QStringList>

// The descriptions of the bus interfaces, one XML file per interface (built
// into the library and installed in share/dbus-1/interfaces/): what a call's
// arguments must be, and the answer to Introspect.
namespace OpcDBusInterfaces
{

// The <interface> element of one of our interfaces; empty for an unknown name.
QString interfaceXml(const QString &interface);

// True when the interface has the member; signature receives the types of
// its input arguments.
bool inSignature(const QString &interface, const QString &member, QString *signature);

// Of the interfaces, the first that has the member (a call may leave its
// interface out); empty when none has.
QString interfaceOf(const QStringList &interfaces, const QString &member);

// A whole introspection document: the interfaces, the standard
// Introspectable and Peer interfaces and one child node per name.
QString introspection(const QStringList &interfaces, const QStringList &children);

} // namespace OpcDBusInterfaces
