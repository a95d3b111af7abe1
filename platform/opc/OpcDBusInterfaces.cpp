/*
 * Answers questions about the program's D-Bus interfaces from XML files in the Qt resources. The
 * first query loads all descriptions into a static table; later ones only look things up. From it
 * come the XML for introspection, the input signature of a method and the interface a method
 * belongs to.
 */
#include "OpcDBusInterfaces.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace OpcDBusInterfaces
{

namespace
{

struct Description {
    QString xml; // the <interface> element as written
    QHash<QString, QString> methods; // member -> input signature
};

// A missing file or one without an interface element gives an empty description: no XML and no
// methods.
Description load(const QString &interface)
{
    Description d;
    QFile file(QStringLiteral(":/dbus-interfaces/%1.xml").arg(interface));
    if (!file.open(QIODevice::ReadOnly))
        return d;
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype begin = text.indexOf(QLatin1String("<interface"));
    const QLatin1String endTag("</interface>");
    const qsizetype end = text.indexOf(endTag, begin);
    if (begin < 0 || end < 0)
        return d;
    // The end tag is included: with begin 10, end 50 and its 12 characters, 52 characters are
    // taken.
    d.xml = text.mid(begin, end + endTag.size() - begin);
    QXmlStreamReader reader(d.xml);
    QString method;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("method")) {
            method = reader.attributes().value(QLatin1String("name")).toString();
            // Inserted even before an argument is seen, so a method without inputs is known with
            // an empty signature.
            d.methods.insert(method, QString());
        } else if (reader.isEndElement() && reader.name() == QLatin1String("method")) {
            // Arguments outside a method, such as those of a signal, are thereby ignored.
            method.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("arg") && !method.isEmpty()
            && reader.attributes().value(QLatin1String("direction")) != QLatin1String("out")) {
            // Types are joined in file order, so inputs "u" and "s" give "us". An argument without
            // a direction counts as input, the D-Bus default for methods.
            d.methods[method] += reader.attributes().value(QLatin1String("type")).toString();
        }
    }
    return d;
}

// Both tables are static, so the returned reference stays valid after the call. An interface
// missing from the name list below gets the empty description, even if a file for it exists.
const Description &description(const QString &interface)
{
    // Read once; the files never change while the program runs.
    static const QHash<QString, Description> all = [] {
        QHash<QString, Description> map;
        for (const char *name : { "Orv.KorvelServer.ClassObject", "Orv.Opc.Server", "Orv.Opc.Group",
                 "Orv.Opc.DataObject", "Orv.Opc.DataCallback", "Orv.Opc.AdviseSink", "Orv.Opc.Shutdown" })
            map.insert(QLatin1String(name), load(QLatin1String(name)));
        return map;
    }();
    static const Description none;
    const auto found = all.constFind(interface);
    return found == all.cend() ? none : *found;
}

// The standard interfaces every object answers (Peer through the bus
// library).
const char StandardXml[] = R"(<interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect">
      <arg name="xml_data" type="s" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"/>
    <method name="GetMachineId">
      <arg name="machine_uuid" type="s" direction="out"/>
    </method>
  </interface>)";

} // namespace

QString interfaceXml(const QString &interface)
{
    return description(interface).xml;
}

// The return value tells whether the method exists; an empty signature alone does not mean it is
// unknown. The signature pointer may be null.
bool inSignature(const QString &interface, const QString &member, QString *signature)
{
    const Description &d = description(interface);
    const auto found = d.methods.constFind(member);
    if (found == d.methods.cend())
        return false;
    if (signature)
        *signature = *found;
    return true;
}

QString interfaceOf(const QStringList &interfaces, const QString &member)
{
    // The first match wins, so the order of the list decides when two interfaces share a member
    // name. No match gives an empty string.
    for (const QString &interface : interfaces) {
        if (description(interface).methods.contains(member))
            return interface;
    }
    return {};
}

QString introspection(const QStringList &interfaces, const QStringList &children)
{
    QString xml
        = QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n  ");
    xml += QLatin1String(StandardXml);
    for (const QString &interface : interfaces)
        xml += QStringLiteral("\n  ") + interfaceXml(interface);
    // A child appears by name only; its own interfaces have to be asked for at its own path.
    for (const QString &child : children)
        xml += QStringLiteral("\n  <node name=\"%1\"/>").arg(child);
    xml += QStringLiteral("\n</node>\n");
    return xml;
}

} // namespace OpcDBusInterfaces
