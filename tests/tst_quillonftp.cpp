// The command-line tool quillon-ftp, run as a user or a script would, against
// the loopback FTP server: output format, exit status and files on disk.

#include "support/TestServeur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/resource.h>

namespace {

const QString Outil = QStringLiteral(QUILLON_BUILD_DIR "/quillon-ftp");

struct Resultat {
    int code = -1;
    QByteArray sortie;
    QByteArray erreur;
    QByteArray avertissement; // the clear-text warning, taken out of erreur
};

// memoireMax: a bound on the program's data (RLIMIT_DATA), 0 for none.
Resultat lance(const QStringList &arguments, const QProcessEnvironment &env = {},
               rlim_t memoireMax = 0) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    if (memoireMax > 0)
        p.setChildProcessModifier([memoireMax] {
            const rlimit limite{memoireMax, memoireMax};
            ::setrlimit(RLIMIT_DATA, &limite);
        });
    p.start(Outil, arguments);
    Resultat r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.erreur = "<quillon-ftp did not end>";
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.sortie = p.readAllStandardOutput();
    r.erreur = p.readAllStandardError();
    // The test servers offer no TLS: once connected under --tls=auto, stderr
    // starts with the warning, which the other checks leave aside.
    if (r.erreur.startsWith("quillon-ftp: Connexion non chiffrée à ")) {
        const qsizetype fin = r.erreur.indexOf('\n') + 1;
        r.avertissement = r.erreur.left(fin);
        r.erreur.remove(0, fin);
    }
    return r;
}

} // namespace

// Success: status 0, nothing on stderr. Failure: status 1, nothing on stdout,
// one line on stderr.
#define VERIFIE_SUCCES(appel)                                                                      \
    do {                                                                                           \
        const Resultat r_ = (appel);                                                               \
        QVERIFY2(r_.code == 0 && r_.erreur.isEmpty(),                                              \
                 qPrintable(QString::number(r_.code) + ": " + QString::fromUtf8(r_.erreur)));      \
    } while (0)
#define VERIFIE_ECHEC(appel)                                                                       \
    do {                                                                                           \
        const Resultat r_ = (appel);                                                               \
        QVERIFY2(r_.code == 1, qPrintable(QString::number(r_.code) + ": " +                        \
                                          QString::fromUtf8(r_.sortie + r_.erreur)));              \
        QVERIFY(r_.sortie.isEmpty());                                                              \
        QVERIFY2(r_.erreur.startsWith("quillon-ftp: ") && r_.erreur.endsWith('\n') &&              \
                     r_.erreur.count('\n') == 1,                                                   \
                 r_.erreur.constData());                                                           \
    } while (0)

class TstQuillonFtp : public QObject {
    Q_OBJECT

    TestServeur &m_srv = TestServeur::instance();
    std::unique_ptr<QTemporaryDir> m_local;
    QString m_dossier;

    QString url(const QString &nom, bool anonyme = false) const {
        return m_srv.url(m_dossier + nom, anonyme);
    }
    QString local(const QString &nom) const { return m_local->filePath(nom); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void usage_data();
    void usage();
    void ls();
    void lsEchoue();
    void lsListeInhabituelle();
    void getEtPut();
    void getEchoueGardeLeFichier();
    void reprises();
    void arbres();
    void arbresParalleles();
    void tubesStandard();
    void dossiersEtFichiers();
    void pwd();
    void size();
    void urlDecodee();
    void anonyme();
    void motDePasseHorsUrl();
    void connexionImpossible_data();
    void connexionImpossible();
    void delaiParEnvironnement();
    void serveurHostile_data();
    void serveurHostile();
    void listeDemesuree_data();
    void listeDemesuree();
    void caracteresDeControleEchappes();
    void sftpHostile_data();
    void sftpHostile();
};

void TstQuillonFtp::initTestCase() {
    QVERIFY2(m_srv.valide(), qPrintable(m_srv.erreur()));
    QVERIFY2(QFileInfo(Outil).isExecutable(), qPrintable(Outil + " is missing: build it first"));
}

void TstQuillonFtp::init() {
    m_local = std::make_unique<QTemporaryDir>();
    QVERIFY(m_local->isValid());
    m_dossier = m_srv.nouveauDossier(QStringLiteral("outil-") + QTest::currentTestFunction());
    QVERIFY(!m_dossier.isEmpty());
}

void TstQuillonFtp::cleanup() {
    m_local.reset();
    if (!m_dossier.isEmpty())
        QDir(m_srv.disque(m_dossier)).removeRecursively();
}

void TstQuillonFtp::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    const QString u = TestServeur::instance().url(QStringLiteral("/"));
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("command alone") << QStringList{"ls"};
    QTest::newRow("unknown command") << QStringList{"cat", u};
    QTest::newRow("get without file") << QStringList{"get", u};
    QTest::newRow("put without URL") << QStringList{"put", "/tmp/x"};
    QTest::newRow("get -r without folder") << QStringList{"get", "-r", u};
    QTest::newRow("-r with ls") << QStringList{"ls", "-r", u};
    QTest::newRow("-P 0") << QStringList{"get", "-r", "-P", "0", u, "/tmp/x"};
    QTest::newRow("-P 11") << QStringList{"put", "-r", "-P", "11", "/tmp/x", u};
    QTest::newRow("-P not a number") << QStringList{"get", "-r", "-P", "deux", u, "/tmp/x"};
    QTest::newRow("-P without -r") << QStringList{"get", "-P", "2", u, "/tmp/x"};
    QTest::newRow("-P without N") << QStringList{"get", "-r", u, "/tmp/x", "-P"};
    QTest::newRow("get --continue without file") << QStringList{"get", "--continue", u};
    QTest::newRow("--continue with ls") << QStringList{"ls", "--continue", u};
    QTest::newRow("--continue with -r") << QStringList{"get", "-r", "--continue", u, "/tmp/x"};
    QTest::newRow("mv without new path") << QStringList{"mv", u};
    QTest::newRow("extra argument") << QStringList{"ls", u, "de trop"};
    QTest::newRow("not an ftp URL") << QStringList{"ls", "http://127.0.0.1/"};
    QTest::newRow("not a URL") << QStringList{"ls", "/pub/"};
    QTest::newRow("no host") << QStringList{"ls", "ftp:///pub/"};
    QTest::newRow("put, URL first") << QStringList{"put", u + "x", "/tmp/x"};
    QTest::newRow("port 0") << QStringList{"ls", "ftp://127.0.0.1:0/"};
    QTest::newRow("port too large") << QStringList{"ls", "ftp://127.0.0.1:65536/"};
}

void TstQuillonFtp::usage() {
    QFETCH(QStringList, arguments);
    const Resultat r = lance(arguments);
    QCOMPARE(r.code, 2);
    QVERIFY(r.sortie.isEmpty());
    QVERIFY(r.erreur.contains("usage"));
}

void TstQuillonFtp::ls() {
    QVERIFY(m_srv.creeDossier(m_dossier + "docs"));
    QVERIFY(m_srv.creeDossier(m_dossier + ".cache"));
    QVERIFY(m_srv.creeDossier(m_dossier + "vide"));
    QVERIFY(m_srv.ecrisFichier(m_dossier + ".profile", "p"));
    QVERIFY(m_srv.ecrisFichier(m_dossier + "é à ü.txt", "e"));

    Resultat r = lance({"ls", url(QString())});
    VERIFIE_SUCCES(r);
    // In the server's order, which is the file system's here.
    QString attendu;
    for (const QFileInfo &i :
         QDir(m_srv.disque(m_dossier))
             .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDir::Unsorted)) {
        if (i.isDir() && i.fileName().startsWith('.'))
            continue;
        attendu += (i.isDir() ? "?" + m_dossier + i.fileName() + "/" : m_dossier + i.fileName()) +
                   '\t' + i.fileName() + '\n';
    }
    QCOMPARE(attendu.count('\n'), 4);
    QCOMPARE(QString::fromUtf8(r.sortie), attendu);

    // Without the trailing slash: the same folder, the same keys.
    const Resultat sansBarre = lance({"ls", m_srv.url(m_dossier.chopped(1))});
    VERIFIE_SUCCES(sansBarre);
    QCOMPARE(sansBarre.sortie, r.sortie);

    // An empty folder prints nothing and succeeds.
    r = lance({"ls", url("vide/")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray());
}

// A server whose lines come in many forms and locales: every entry is
// listed, and the lines that no parser read are said on stderr, the listing
// still a success.
void TstQuillonFtp::lsListeInhabituelle() {
    ServeurScripte serveur(QStringLiteral("odd-list"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const Resultat r = lance({"ls", QStringLiteral("ftp://127.0.0.1:%1/o/").arg(serveur.port())});
    QCOMPARE(r.code, 0);
    QStringList cles;
    for (const QString &ligne : QString::fromUtf8(r.sortie).split('\n', Qt::SkipEmptyParts))
        cles << ligne.section('\t', 0, 0);
    QCOMPARE(cles,
             QStringList({"/o/german.txt", "?/o/german dir/", "/o/japanese.txt", "/o/sjis.txt",
                          "?/o/korean dir/", "/o/numeric date.txt", "/o/no date.txt",
                          "/o/after cr.txt", "/o/dos thousands.txt", "/o/eplf.txt"}));
    QCOMPARE(QString::fromUtf8(r.erreur),
             QStringLiteral("quillon-ftp: ls: 3 lignes de la liste n'ont pas été comprises\n"));
}

void TstQuillonFtp::lsEchoue() {
    QVERIFY(m_srv.ecrisFichier(m_dossier + "f", "x"));
    VERIFIE_ECHEC(lance({"ls", url("absent/")}));
    VERIFIE_ECHEC(lance({"ls", url("f")}));
}

void TstQuillonFtp::getEtPut() {
    const QByteArray contenu = OctetsTest(1024 * 1024 + 3);
    QVERIFY(EcritFichierLocal(local("source.bin"), contenu));
    Resultat r = lance({"put", local("source.bin"), url("copie.bin")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray());
    QCOMPARE(m_srv.litFichier(m_dossier + "copie.bin"), contenu);

    QVERIFY(EcritFichierLocal(local("retour.bin"), "ancien contenu"));
    r = lance({"get", url("copie.bin"), local("retour.bin")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray());
    QCOMPARE(LitFichierLocal(local("retour.bin")), contenu);

    VERIFIE_ECHEC(lance({"put", local("absent"), url("x")}));
    VERIFIE_ECHEC(lance({"put", local("source.bin"), url("absent/x")}));
    QVERIFY(!m_srv.existe(m_dossier + "x"));
}

void TstQuillonFtp::arbres() {
    // A tree three levels deep down and up again, every file compared; a
    // link back up in the local tree is named and not followed.
    const QMap<QString, QByteArray> fichiers{{"a.txt", OctetsTest(10)},
                                             {"n1/b.txt", OctetsTest(20)},
                                             {"n1/n2/c.bin", OctetsTest(300000)},
                                             {"n1/n2/n3/d.txt", OctetsTest(1)}};
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it) {
        QVERIFY(m_srv.creeDossier(m_dossier + "arbre/" + it.key().section(u'/', 0, -2)));
        QVERIFY(m_srv.ecrisFichier(m_dossier + "arbre/" + it.key(), it.value()));
    }
    QVERIFY(m_srv.creeDossier(m_dossier + "arbre/vide"));
    VERIFIE_SUCCES(lance({"get", "-r", url("arbre/"), local("copie")}));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(LitFichierLocal(local("copie/" + it.key())), it.value());
    QVERIFY(QFileInfo(local("copie/vide")).isDir());

    QVERIFY(QFile::link(QStringLiteral(".."), local("copie/n1/boucle")));
    Resultat r = lance({"put", "-r", local("copie"), url("retour")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.erreur, QByteArray("quillon-ftp: put: Lien symbolique n1/boucle non suivi\n"));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(m_srv.litFichier(m_dossier + "retour/" + it.key()), it.value());
    QCOMPARE(m_srv.contenu(m_dossier + "retour/n1"), (QStringList{"b.txt", "n2"}));
    QVERIFY(m_srv.contenu(m_dossier + "retour/vide").isEmpty());

    // A file that can't land is named, the others come, and the status says
    // the copy is not whole.
    QVERIFY(QDir().mkpath(local("partiel/n1/n2/c.bin")));
    r = lance({"get", "-r", url("arbre"), local("partiel")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.erreur, QByteArray("quillon-ftp: get: Téléchargement échoué de n1/n2/c.bin\n"
                                  "quillon-ftp: get: 3 fichiers copiés sur 4, il y a eu des "
                                  "erreurs\n"));
    QCOMPARE(LitFichierLocal(local("partiel/n1/n2/n3/d.txt")), OctetsTest(1));
    // A site folder that is not there: not an empty copy.
    r = lance({"get", "-r", url("absent/"), local("rien")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.startsWith("quillon-ftp: get: Liste du dossier "), r.erreur.constData());
}

void TstQuillonFtp::arbresParalleles() {
    // Over three connections, down and up again: every file byte for byte,
    // -P before or after -r.
    QMap<QString, QByteArray> fichiers{{"n1/n2/gros.bin", OctetsTest(2 * 1024 * 1024 + 5)}};
    for (int i = 0; i < 9; ++i)
        fichiers.insert(QStringLiteral("n%1/f%2.txt").arg(i % 3).arg(i), OctetsTest(997 * i));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it) {
        QVERIFY(m_srv.creeDossier(m_dossier + "arbre/" + it.key().section(u'/', 0, -2)));
        QVERIFY(m_srv.ecrisFichier(m_dossier + "arbre/" + it.key(), it.value()));
    }
    VERIFIE_SUCCES(lance({"get", "-r", "-P", "3", url("arbre/"), local("copie")}));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(LitFichierLocal(local("copie/" + it.key())), it.value());
    VERIFIE_SUCCES(lance({"put", "-P", "3", "-r", local("copie"), url("retour")}));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(m_srv.litFichier(m_dossier + "retour/" + it.key()), it.value());

    // A server that drops one connection mid-file: that file is named, the
    // others come over the other connections, and the status is a failure.
    ServeurScripte serveur(QStringLiteral("tree"), {QStringLiteral("drop=m3.bin")});
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const Resultat r = lance({"get", "-r", "-P", "3",
                              QStringLiteral("ftp://u:p@127.0.0.1:%1/t/multi/").arg(serveur.port()),
                              local("multi")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.erreur, QByteArray("quillon-ftp: get: Téléchargement échoué de m3.bin\n"
                                  "quillon-ftp: get: 7 fichiers copiés sur 8, il y a eu des "
                                  "erreurs\n"));
    for (const int i : {1, 2, 4, 5, 6})
        QCOMPARE(LitFichierLocal(local(QStringLiteral("multi/m%1.bin").arg(i))),
                 OctetsTest(50000 + i));
    for (const int i : {7, 8})
        QCOMPARE(LitFichierLocal(local(QStringLiteral("multi/sous/m%1.bin").arg(i))),
                 OctetsTest(50000 + i));
    QCOMPARE(QDir(local("multi")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);

    // A server that takes two connections (the tool's and one more, which
    // copies everything) or only the tool's (which then copies everything
    // itself): the refused ones are said, not counted as failures.
    for (const int prises : {2, 1}) {
        ServeurScripte limite(QStringLiteral("tree"), {QStringLiteral("conns=%1").arg(prises)});
        QVERIFY2(limite.demarre(), qPrintable(limite.erreur()));
        const QString dossier = QStringLiteral("limite%1").arg(prises);
        const Resultat r2 = lance(
            {"get", "-r", "-P", "3",
             QStringLiteral("ftp://u:p@127.0.0.1:%1/t/multi/").arg(limite.port()), local(dossier)});
        QCOMPARE(r2.code, 0);
        const QList<QByteArray> avis = r2.erreur.trimmed().split('\n');
        QCOMPARE(avis.size(), 4 - prises);
        for (const QByteArray &ligne : avis)
            QVERIFY2(
                ligne.startsWith("quillon-ftp: get: Connexion supplémentaire impossible : 421"),
                ligne.constData());
        for (int i = 1; i <= 8; ++i) {
            const QString nom =
                dossier +
                (i > 6 ? QStringLiteral("/sous/m%1.bin") : QStringLiteral("/m%1.bin")).arg(i);
            QCOMPARE(LitFichierLocal(local(nom)), OctetsTest(50000 + i));
        }
    }
}

void TstQuillonFtp::getEchoueGardeLeFichier() {
    QVERIFY(EcritFichierLocal(local("garde"), "à garder"));
    VERIFIE_ECHEC(lance({"get", url("absent"), local("garde")}));
    QCOMPARE(LitFichierLocal(local("garde")), QByteArray("à garder"));
    QCOMPARE(QDir(m_local->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"garde"});
}

// get --continue takes up the partial file a cut download left, with REST,
// and ends with the server's file; a plain get starts over. put --continue
// sends only what the server lacks: the bytes there, unlike the local
// file's start, stay.
void TstQuillonFtp::reprises() {
    const QByteArray gros = OctetsTest(3 * 1024 * 1024 + 17);
    for (const bool suite : {true, false}) {
        ServeurScripte serveur(QStringLiteral("resume"));
        QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
        const QString adresse = "ftp://u:p@" + serveur.site() + "/gros.bin";
        VERIFIE_ECHEC(lance({"get", adresse, local("gros.bin")}));
        QVERIFY(!QFile::exists(local("gros.bin")));
        QStringList arguments{"get", adresse, local("gros.bin")};
        if (suite)
            arguments.insert(1, "--continue");
        VERIFIE_SUCCES(lance(arguments));
        QCOMPARE(LitFichierLocal(local("gros.bin")), gros);
        QCOMPARE(QDir(m_local->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"gros.bin"});
        QCOMPARE(serveur.journal().contains(QStringLiteral("> REST %1\n").arg(gros.size() / 2)),
                 suite);
        QVERIFY(QFile::remove(local("gros.bin")));
    }

    const QByteArray contenu = OctetsTest(2 * 1024 * 1024 + 3);
    QVERIFY(EcritFichierLocal(local("envoi"), contenu));
    const QByteArray debut(700000, 'x');
    QVERIFY(m_srv.ecrisFichier(m_dossier + "envoi", debut));
    VERIFIE_SUCCES(lance({"put", "--continue", local("envoi"), url("envoi")}));
    QCOMPARE(m_srv.litFichier(m_dossier + "envoi"), debut + contenu.mid(debut.size()));
    VERIFIE_SUCCES(lance({"put", "--continue", local("envoi"), url("neuf")}));
    QCOMPARE(m_srv.litFichier(m_dossier + "neuf"), contenu);
    QVERIFY(m_srv.ecrisFichier(m_dossier + "grand", contenu + "de trop"));
    VERIFIE_ECHEC(lance({"put", "--continue", local("envoi"), url("grand")}));
    QCOMPARE(m_srv.litFichier(m_dossier + "grand"), contenu + "de trop");
}

// /dev/stdout is the pipe QProcess reads: written in place, not replaced.
void TstQuillonFtp::tubesStandard() {
    const QByteArray contenu = OctetsTest(300000);
    QVERIFY(m_srv.ecrisFichier(m_dossier + "f.bin", contenu));
    const Resultat r = lance({"get", url("f.bin"), "/dev/stdout"});
    QVERIFY2(r.code == 0 && r.erreur.isEmpty(), r.erreur.constData());
    QCOMPARE(r.sortie, contenu);

    // A pipe has no size: it is sent to its end, not as an empty file.
    QProcess envoi;
    envoi.start(Outil, {"put", "/dev/stdin", url("depuis-tube.bin")});
    QVERIFY(envoi.waitForStarted());
    envoi.write(contenu);
    envoi.closeWriteChannel();
    QVERIFY(envoi.waitForFinished(60000));
    QVERIFY2(envoi.exitCode() == 0, envoi.readAllStandardError().constData());
    QCOMPARE(m_srv.litFichier(m_dossier + "depuis-tube.bin"), contenu);
}

void TstQuillonFtp::dossiersEtFichiers() {
    VERIFIE_SUCCES(lance({"mkdir", url("nouveau")}));
    QVERIFY(QFileInfo(m_srv.disque(m_dossier + "nouveau")).isDir());
    VERIFIE_ECHEC(lance({"mkdir", url("nouveau")}));

    QVERIFY(m_srv.ecrisFichier(m_dossier + "nouveau/f", "x"));
    VERIFIE_ECHEC(lance({"rmdir", url("nouveau")})); // not empty
    VERIFIE_SUCCES(lance({"mv", url("nouveau/f"), m_dossier + "g"}));
    QCOMPARE(m_srv.litFichier(m_dossier + "g"), QByteArray("x"));
    VERIFIE_ECHEC(lance({"mv", url("nouveau/f"), m_dossier + "h"}));
    VERIFIE_SUCCES(lance({"rmdir", url("nouveau")}));
    QVERIFY(!m_srv.existe(m_dossier + "nouveau"));
    VERIFIE_ECHEC(lance({"rmdir", url("nouveau")}));

    VERIFIE_SUCCES(lance({"rm", url("g")}));
    QVERIFY(!m_srv.existe(m_dossier + "g"));
    VERIFIE_ECHEC(lance({"rm", url("g")}));
    QCOMPARE(m_srv.contenu(m_dossier), QStringList());
}

void TstQuillonFtp::pwd() {
    QVERIFY(m_srv.creeDossier(m_dossier + "sous dossier"));
    const Resultat r = lance({"pwd", url("sous dossier")});
    VERIFIE_SUCCES(r);
    QCOMPARE(QString::fromUtf8(r.sortie), "/\n" + m_dossier + "sous dossier\n");
    VERIFIE_ECHEC(lance({"pwd", url("absent")}));
}

void TstQuillonFtp::size() {
    QVERIFY(m_srv.ecrisFichier(m_dossier + "1536.bin", OctetsTest(1536)));
    QVERIFY(m_srv.ecrisFichier(m_dossier + "vide", QByteArray()));
    QFile gros(m_srv.disque(m_dossier + "gros.iso"));
    QVERIFY(gros.open(QIODevice::WriteOnly));
    QVERIFY(gros.resize(5LL * 1024 * 1024 * 1024)); // sparse
    gros.close();

    Resultat r = lance({"size", url("1536.bin")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray("1536\n"));
    r = lance({"size", url("vide")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray("0\n"));
    r = lance({"size", url("gros.iso")});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray("5368709120\n"));
    VERIFIE_ECHEC(lance({"size", url("absent")}));
}

void TstQuillonFtp::urlDecodee() {
    QVERIFY(m_srv.creeDossier(m_dossier + "é à ü"));
    QVERIFY(m_srv.ecrisFichier(m_dossier + "é à ü/un fichier.txt", "décodé"));
    const QString base = QStringLiteral("ftp://quillon:s%65cret@127.0.0.1:%1").arg(m_srv.port());
    const QString chemin = m_dossier + "%C3%A9%20%C3%A0%20%C3%BC/";

    Resultat r = lance({"ls", base + chemin});
    VERIFIE_SUCCES(r);
    QCOMPARE(QString::fromUtf8(r.sortie), m_dossier + "é à ü/un fichier.txt\tun fichier.txt\n");
    r = lance({"get", base + chemin + "un%20fichier.txt", local("f")});
    VERIFIE_SUCCES(r);
    QCOMPARE(LitFichierLocal(local("f")), QByteArray("décodé"));
    r = lance({"mv", base + chemin + "un%20fichier.txt", m_dossier + "é à ü/renommé.txt"});
    VERIFIE_SUCCES(r);
    QVERIFY(m_srv.existe(m_dossier + "é à ü/renommé.txt"));
}

void TstQuillonFtp::anonyme() {
    QVERIFY(EcritFichierLocal(local("a"), "anonyme"));
    VERIFIE_SUCCES(lance({"put", local("a"), url("a.txt", true)}));
    QCOMPARE(m_srv.litFichier(m_dossier + "a.txt"), QByteArray("anonyme"));
    Resultat r = lance({"ls", url(QString(), true)});
    VERIFIE_SUCCES(r);
    QCOMPARE(QString::fromUtf8(r.sortie), m_dossier + "a.txt\ta.txt\n");
    // The server refused AUTH TLS: said once, unless clear text was asked for.
    QCOMPARE(r.avertissement,
             "quillon-ftp: Connexion non chiffrée à " + m_srv.site().toUtf8() + '\n');
    r = lance({"--tls=off", "ls", url(QString(), true)});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.avertissement, QByteArray());
    QCOMPARE(QString::fromUtf8(r.sortie), m_dossier + "a.txt\ta.txt\n");
}

// The password kept out of the URL (and so out of ps and the shell's history):
// the URL's first, then QUILLON_FTP_PASSWORD, then the netrc, which is read
// as curl reads it and used only when nobody else may read it.
void TstQuillonFtp::motDePasseHorsUrl() {
    QTemporaryDir maison;
    QVERIFY(maison.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), maison.path());
    env.remove(QStringLiteral("NETRC"));
    env.remove(QStringLiteral("QUILLON_FTP_PASSWORD"));
    const QString hote = QStringLiteral("ftp://127.0.0.1:%1").arg(m_srv.port()) + m_dossier;
    const QString nomme =
        QStringLiteral("ftp://quillon@127.0.0.1:%1").arg(m_srv.port()) + m_dossier;
    const QString netrc = maison.filePath(QStringLiteral(".netrc"));
    auto ecrit = [](const QString &chemin, const QByteArray &texte, QFile::Permissions droits) {
        return EcritFichierLocal(chemin, texte) && QFile::setPermissions(chemin, droits);
    };
    const auto prive = QFile::ReadOwner | QFile::WriteOwner;
    auto refuse = [](const Resultat &r) {
        return r.code == 1 && r.erreur.contains("identification refusée");
    };

    QVERIFY(refuse(lance({"pwd", nomme}, env)));
    env.insert(QStringLiteral("QUILLON_FTP_PASSWORD"), m_srv.motDePasse());
    VERIFIE_SUCCES(lance({"pwd", nomme}, env));
    env.insert(QStringLiteral("QUILLON_FTP_PASSWORD"), QStringLiteral("faux"));
    VERIFIE_SUCCES(lance({"pwd", url(QString())}, env)); // the URL's password first
    QVERIFY(refuse(lance({"pwd", nomme}, env)));

    // A macro's body, comments and other machines are no entry of this host;
    // a quoted password takes its escapes.
    QVERIFY(ecrit(netrc,
                  "# mine\nmachine other.example login bob password bobpw\n"
                  "macdef init\nmachine 127.0.0.1 login quillon password faux\n\n"
                  "machine 127.0.0.1\n\tlogin quillon\n\tpassword \"sec\\ret\"\n"
                  "default login nobody password guest@\n",
                  prive));
    QVERIFY(refuse(lance({"pwd", nomme}, env))); // the variable before the netrc
    env.remove(QStringLiteral("QUILLON_FTP_PASSWORD"));
    VERIFIE_SUCCES(lance({"pwd", nomme}, env));
    VERIFIE_SUCCES(lance({"pwd", hote}, env));

    // Without a user in the URL, the netrc's login (not anonymous): refused
    // with its wrong password.
    QVERIFY(ecrit(netrc, "machine 127.0.0.1 login quillon password faux\n", prive));
    QVERIFY(refuse(lance({"pwd", hote}, env)));

    // Readable by others: not used, and said.
    QVERIFY(ecrit(netrc, "machine 127.0.0.1 login quillon password secret\n",
                  prive | QFile::ReadGroup | QFile::ReadOther));
    const Resultat r = lance({"pwd", nomme}, env);
    QVERIFY(refuse(r));
    QVERIFY2(r.erreur.startsWith("quillon-ftp: " + QFile::encodeName(netrc) +
                                 " est accessible à d'autres utilisateurs : ignoré"),
             r.erreur.constData());
    // $NETRC names the file to read.
    const QString autre = maison.filePath(QStringLiteral("autre"));
    QVERIFY(ecrit(autre, "machine 127.0.0.1 login quillon password secret\n", prive));
    env.insert(QStringLiteral("NETRC"), autre);
    VERIFIE_SUCCES(lance({"pwd", nomme}, env));
}

void TstQuillonFtp::connexionImpossible_data() {
    QTest::addColumn<QString>("url");
    const TestServeur &s = TestServeur::instance();
    QTest::newRow("wrong password")
        << QStringLiteral("ftp://quillon:faux@127.0.0.1:%1/").arg(s.port());
    QTest::newRow("user without password")
        << QStringLiteral("ftp://quillon@127.0.0.1:%1/").arg(s.port());
    // A loopback port nobody listens on.
    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost, 0);
    const quint16 port = libre.serverPort();
    libre.close();
    QTest::newRow("refused") << QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
}

void TstQuillonFtp::connexionImpossible() {
    QFETCH(QString, url);
    VERIFIE_ECHEC(lance({"ls", url}));
}

void TstQuillonFtp::delaiParEnvironnement() {
    ServeurScripte serveur(QStringLiteral("stall"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_FTP_TIMEOUT", "1");
    // Within the 60 s that lance() waits: the tool gives up after its time-out.
    VERIFIE_ECHEC(
        lance({"mkdir", QStringLiteral("ftp://127.0.0.1:%1/x").arg(serveur.port())}, env));
}

void TstQuillonFtp::serveurHostile_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("raison");
    QTest::newRow("accueil sans fin")
        << "endless-preliminary" << QStringList{"at=greeting"} << "préliminaires sans fin";
    QTest::newRow("257 sans dossier") << "pwd-empty" << QStringList() << "is the current directory";
}

// The tool ends with the reason, and nothing the server sent reaches the
// terminal as a control sequence.
void TstQuillonFtp::serveurHostile() {
    QFETCH(QString, mode);
    QFETCH(QStringList, options);
    QFETCH(QString, raison);
    ServeurScripte serveur(mode, options);
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_FTP_TIMEOUT", "2");
    const Resultat r =
        lance({"pwd", QStringLiteral("ftp://u:p@127.0.0.1:%1/").arg(serveur.port())}, env);
    VERIFIE_ECHEC(r);
    QVERIFY2(QString::fromUtf8(r.erreur).contains(raison), r.erreur.constData());
    for (const char c : r.erreur.chopped(1))
        QVERIFY2(uchar(c) >= 0x20 && c != 0x7f, r.erreur.toHex().constData());
}

void TstQuillonFtp::listeDemesuree_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("raison"); // empty: the listing succeeds
    QTest::addColumn<int>("lignes");
    QTest::newRow("a line that never ends")
        << QStringList{"ending=none"} << QByteArray("trop longue") << 0;
    QTest::newRow("endless, long names")
        << QStringList{"name=2000"} << QByteArray("démesurée") << 0;
    QTest::newRow("endless MLSD, long names")
        << QStringList{"name=2000", "feat=mlst,utf8"} << QByteArray("démesurée") << 0;
    QTest::newRow("long names, within bounds")
        << QStringList{"name=60000", "count=200"} << QByteArray() << 200;
    // Older servers end lines with CR alone: many short lines, no LF at all.
    QTest::newRow("CR alone") << QStringList{"ending=cr", "count=20000"} << QByteArray() << -1;
}

// A hostile listing ends with a clear reason, long before the program holds
// 600 MB (beyond which it would fail to allocate and abort).
void TstQuillonFtp::listeDemesuree() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, raison);
    QFETCH(int, lignes);
    ServeurScripte serveur(QStringLiteral("big-list"), options);
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const Resultat r = lance({"ls", QStringLiteral("ftp://127.0.0.1:%1/big/").arg(serveur.port())},
                             {}, rlim_t(600) << 20);
    if (raison.isEmpty()) {
        VERIFIE_SUCCES(r);
        if (lignes >= 0)
            QCOMPARE(r.sortie.count('\n'), lignes);
    } else {
        VERIFIE_ECHEC(r);
        QVERIFY2(r.erreur.contains(raison), r.erreur.constData());
    }
}

void TstQuillonFtp::caracteresDeControleEchappes() {
    ServeurScripte serveur(QStringLiteral("control-names"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(serveur.port());

    Resultat r = lance({"ls", base + "d/"});
    VERIFIE_SUCCES(r);
    // TAB separates key and name: one inside a name is escaped like the rest.
    QCOMPARE(r.sortie, QByteArray("/d/\\x1b[2Jclear\t\\x1b[2Jclear\n"
                                  "/d/bell\\x07\tbell\\x07\n"
                                  "/d/del\\x7f\tdel\\x7f\n"
                                  "/d/tab\\x09here\ttab\\x09here\n"
                                  "/d/csi\\u{9b}31m\tcsi\\u{9b}31m\n"
                                  "/d/plain\tplain\n"
                                  "/d/a much longer name\\x1b[8m hidden\t"
                                  "a much longer name\\x1b[8m hidden\n"
                                  "/d/a much longer name ending in\\x1b\t"
                                  "a much longer name ending in\\x1b\n"));

    // A backslash is doubled, so that an escape can't be forged.
    r = lance({"pwd", base + "d"});
    VERIFIE_SUCCES(r);
    QCOMPARE(r.sortie, QByteArray("/\\x1b]0;title\\x07dir\\u{85}\\\\x1b\n"
                                  "/\\x1b]0;title\\x07dir\\u{85}\\\\x1b\n"));

    // The reply quoted in an error message: the FTP layer has already blanked
    // its control characters.
    r = lance({"ls", base + "refuse/"});
    VERIFIE_ECHEC(r);
    QVERIFY2(r.erreur.contains("[31mrefused"), r.erreur.constData());
    QVERIFY(!r.erreur.contains('\x1b'));
}

QTEST_GUILESS_MAIN(TstQuillonFtp)
#include "tst_quillonftp.moc"

void TstQuillonFtp::sftpHostile_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("commande");
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("sortie");
    QTest::addColumn<QByteArray>("erreur"); // its beginning
    QTest::addColumn<int>("tours");         // keyboard-interactive rounds the server saw

    // The stored password answers the hidden prompt only, in every round;
    // the download then takes the whole file.
    QTest::newRow("keyboard-interactive") << "kbdint"
                                          << "get"
                                          << "/d/f.bin" << 0 << QByteArray() << QByteArray() << 2;
    QTest::newRow("keyboard-interactive without end")
        << "kbdint-endless"
        << "ls"
        << "/d/" << 1 << QByteArray()
        << QByteArray("quillon-ftp: connexion: identification refusée (méthodes offertes : "
                      "keyboard-interactive)\n")
        << 8;
    QTest::newRow("request never answered")
        << "stall"
        << "ls"
        << "/d/" << 1 << QByteArray()
        << QByteArray("quillon-ftp: ls: le serveur ne répond plus (délai dépassé)\n") << 0;
    // As from an FTP listing: "/", "\\", NUL, CR, LF, "." and ".." dropped,
    // hidden folders skipped, other control characters escaped.
    QTest::newRow("bad names") << "bad-names"
                               << "ls"
                               << "/d/" << 0
                               << QByteArray("/d/ok.txt\tok.txt\n"
                                             "/d/esc\\x1b[2J\tesc\\x1b[2J\n"
                                             "/d/bell\\x07\tbell\\x07\n"
                                             "?/d/sub/\tsub\n")
                               << QByteArray() << 0;
    // Under a long folder path the text bound comes after a few thousand entries.
    QTest::newRow("endless folder")
        << "endless"
        << "ls"
        << "/d/" + QString(3000, u'x') + u'/' << 1 << QByteArray()
        << QByteArray("quillon-ftp: ls: liste du dossier démesurée\n") << 0;
    QTest::newRow("endless folder of empty replies")
        << "endless-empty"
        << "ls"
        << "/d/" << 1 << QByteArray() << QByteArray("quillon-ftp: ls: liste du dossier démesurée\n")
        << 0;
    QTest::newRow("file shorter than announced")
        << "short-read"
        << "get"
        << "/d/f.bin" << 1 << QByteArray()
        << QByteArray("quillon-ftp: get: transfert incomplet : 300000 octets reçus sur 1048576 "
                      "annoncés\n")
        << 0;
    // A file that grew, or a server that lies: refused at once, not waited on.
    QTest::newRow("file longer than announced")
        << "long-read"
        << "get"
        << "/d/f.bin" << 1 << QByteArray()
        << QByteArray("quillon-ftp: get: transfert incomplet : 1114112 octets reçus sur 1048576 "
                      "annoncés\n")
        << 0;
    QTest::newRow("connection dropped mid-download")
        << "drop"
        << "get"
        << "/d/f.bin" << 1 << QByteArray() << QByteArray("quillon-ftp: get: connexion interrompue")
        << 0;
}

// quillon-ftp against a scripted SFTP server that misbehaves: the status,
// stdout and stderr a user sees, and a local file that a failed download
// leaves as it was.
void TstQuillonFtp::sftpHostile() {
    QFETCH(QString, mode);
    QFETCH(QString, commande);
    QFETCH(QString, chemin);
    QFETCH(int, code);
    QFETCH(QByteArray, sortie);
    QFETCH(QByteArray, erreur);
    QFETCH(int, tours);
    ServeurScripte serveur(mode, {}, QStringLiteral("sftp_hostile.py"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const QString empreinte =
        serveur.journal().section(u'\n', 0, 0).section(QStringLiteral("fingerprint="), 1);
    QVERIFY2(empreinte.startsWith(QStringLiteral("SHA256:")), qPrintable(serveur.journal()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SSH_AUTH_SOCK"));
    env.insert(QStringLiteral("QUILLON_FTP_PASSWORD"), QStringLiteral("secret"));
    env.insert(QStringLiteral("QUILLON_FTP_TIMEOUT"), QStringLiteral("1"));
    QStringList arguments{"--pin", empreinte, commande,
                          QStringLiteral("sftp://quillon@127.0.0.1:%1").arg(serveur.port()) +
                              chemin};
    const QString fichier = local(QStringLiteral("f.bin"));
    if (commande == QLatin1String("get")) {
        QVERIFY(EcritFichierLocal(fichier, "ancien"));
        arguments << fichier;
    }
    const Resultat r = lance(arguments, env);
    QVERIFY2(r.code == code && r.erreur.startsWith(erreur),
             qPrintable(QString::number(r.code) + ": " + QString::fromUtf8(r.erreur)));
    QCOMPARE(r.erreur.count('\n'), code == 0 ? 0 : 1);
    QCOMPARE(r.sortie, sortie);
    QCOMPARE(serveur.journal().count(QStringLiteral("tour ")), tours);
    if (commande == QLatin1String("get")) {
        QCOMPARE(LitFichierLocal(fichier), code == 0 ? OctetsTest(1 << 20) : "ancien");
        QCOMPARE(QDir(m_local->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.bin"});
    }
}
