// Stands in for the program in the single-instance tests: claims the lock it is given as a launch does, to listen on
// the socket it is given, and prints what it became ("primary", "handed-over" or "refused: MESSAGE"). A primary blocks
// for BUSY_MS first (a slow start), then serves later copies until it is ended, printing "shown" for each show request.
//   single_instance_helper LOCK_PATH SOCKET_PATH HANDOVER_MS BUSY_MS
#include "Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: single_instance_helper LOCK_PATH SOCKET_PATH HANDOVER_MS BUSY_MS\n");
        return 2;
    }
    SingleInstance::Options options;
    options.handOverMs = QByteArray(argv[3]).toInt();
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), options);
    switch (instance.claim()) {
    case SingleInstance::Role::HandedOver:
        std::printf("handed-over\n");
        return 0;
    case SingleInstance::Role::Refused:
        std::printf("refused: %s\n", qPrintable(instance.refusal()));
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    std::printf("primary\n");
    std::fflush(stdout);
    QThread::msleep(QByteArray(argv[4]).toULong());
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
