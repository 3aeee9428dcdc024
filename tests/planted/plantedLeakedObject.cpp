// A fault planted on purpose, for the sanitizer gate: an object of ours, with
// a child it owns, is made and never deleted. LeakSanitizer must report it; if
// it does not, its suppressions hide leaked objects of ours.
#include <QCoreApplication>
#include <QObject>

#include <cstdio>

namespace {
class PlantedOwner : public QObject {
public:
    PlantedOwner() { new QObject(this); }
};

__attribute__((noinline)) void plantLeak()
{
    QObject* leaked = new PlantedOwner;
    leaked->setObjectName(QStringLiteral("planted"));
    std::printf("planted leak made\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plantLeak();
    return 0;
}
