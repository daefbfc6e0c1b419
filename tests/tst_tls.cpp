// FTP over TLS against real servers on loopback: pyftpdlib with explicit and
// implicit TLS, vsftpd requiring that data connections resume the control
// connection's session, and certificates made for the test by a test
// authority that stands in for the system's (SSL_CERT_FILE). Handshake faults
// that no real server produces come from the scripted server.

#include "browsing/NavigateurLocal.h"
#include "browsing/NavigateurSite.h"
#include "connection/GestionConnexion.h"
#include "ftp/clsFTP.h"
#include "mainwindow/Form1.h"
#include "platform/LocalLists.h"
#include "platform/Prompts.h"
#include "security/DecisionsCertificats.h"
#include "settings/Reglages.h"
#include "support/BancFenetre.h"
#include "support/TestServeur.h"
#include "transfers/GlisserDeposer.h"
#include "window/EtatFenetre.h"
#include "window/Form1Ui.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString Outil = QStringLiteral(QUILLON_BUILD_DIR "/quillon-ftp");

// The fingerprint as the openssl tool computes it, independently of the code
// under test.
QString empreinteOpenssl(const QString &pem) {
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-in"), pem, QStringLiteral("-noout"),
             QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
    p.waitForFinished(10000);
    const QString sortie = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    return sortie.mid(sortie.indexOf(u'=') + 1);
}

struct Resultat {
    int code = -1;
    QByteArray erreur;
};

Resultat lanceOutil(const QStringList &arguments) {
    QProcess p;
    p.start(Outil, arguments);
    Resultat r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.erreur = p.readAllStandardError();
    return r;
}

} // namespace

class TstTls : public QObject {
    Q_OBJECT

    QTemporaryDir m_certs;
    std::unique_ptr<QTemporaryDir> m_racine;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<clsFTP> m_ftp;
    QList<Certificat> m_juges; // certificates the judge was asked about

    QString cert(const QString &nom) const { return m_certs.filePath(nom + ".pem"); }
    QString racine(const QString &chemin) const { return m_racine->filePath(chemin); }
    QString local(const QString &nom) const { return m_local->filePath(nom); }
    void jugeRepond(bool reponse) {
        m_ftp->setJugeCertificat([this, reponse](const Certificat &c) {
            m_juges << c;
            return reponse;
        });
    }
    void parametres(const QString &site, bool anonyme = false) {
        sSite = site;
        sUtilisateur = anonyme ? QString() : QStringLiteral("quillon");
        sMotDePasse = anonyme ? QString() : QStringLiteral("secret");
    }
    // Upload, listing, download and removal, each over its own data connection.
    void allerRetour(const QString &dossier, const QString &disque);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chiffre_data();
    void chiffre();
    void repriseDeSessionExigee();
    void arbreDansLaFenetre();
    void certificatNonFiable_data();
    void certificatNonFiable();
    void serveurSansTls_data();
    void serveurSansTls();
    void enClairInterdit();
    void finDesDonnees_data();
    void finDesDonnees();
    void repriseChiffree();
    void listeCoupee_data();
    void listeCoupee();
    void donneesDUnAutreServeur();
    void negociationHostile_data();
    void negociationHostile();
    void outilEmpreinte();
};

void TstTls::initTestCase() {
    QVERIFY(m_certs.isValid());
    QProcess p;
    p.start(QStringLiteral(QUILLON_PYTHON),
            {ServeurTls::Fixture, QStringLiteral("certs"), m_certs.path()});
    QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    // The test authority is this process's (and quillon-ftp's) only trusted one.
    qputenv("SSL_CERT_FILE", QFile::encodeName(cert(QStringLiteral("ca"))));
    qputenv("SSL_CERT_DIR", QFile::encodeName(m_certs.filePath(QStringLiteral("aucun"))));
}

void TstTls::init() {
    m_racine = std::make_unique<QTemporaryDir>();
    m_local = std::make_unique<QTemporaryDir>();
    m_ftp = std::make_unique<clsFTP>();
    m_ftp->setDelaiMs(10000);
    m_juges.clear();
    sChiffrement = Chiffrement::SiDisponible;
}

void TstTls::cleanup() {
    m_ftp.reset();
    sChiffrement = Chiffrement::SiDisponible;
}

void TstTls::allerRetour(const QString &dossier, const QString &disque) {
    const QByteArray contenu = OctetsTest(3 * 1024 * 1024 + 17);
    QVERIFY(EcritFichierLocal(local("envoi"), contenu));
    QCOMPARE(m_ftp->UploadFichier(local("envoi"), dossier + "envoi.bin"), short(1));
    QCOMPARE(LitFichierLocal(disque + "/envoi.bin"), contenu);
    Dictionnaire dic;
    m_ftp->EnumereFichier(dic, dossier);
    QVERIFY2(dic.Existe(dossier + "envoi.bin"), qPrintable(m_ftp->DerniereErreur()));
    QCOMPARE(m_ftp->DownloadFichier(dossier + "envoi.bin", local("retour")), short(1));
    QCOMPARE(LitFichierLocal(local("retour")), contenu);
    QCOMPARE(m_ftp->TailleOctets(dossier + "envoi.bin"), qint64(contenu.size()));
}

void TstTls::chiffre_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("site"); // %1: the port
    QTest::newRow("explicite") << "explicit"
                               << "127.0.0.1:%1";
    QTest::newRow("explicite, préfixe ftp://") << "explicit"
                                               << "ftp://127.0.0.1:%1/";
    QTest::newRow("implicite") << "implicit"
                               << "ftps://127.0.0.1:%1";
    // A name: resolved, its addresses tried in turn, checked against the name.
    QTest::newRow("implicite, nom") << "implicit"
                                    << "FTPS://localhost:%1";
}

// The server requires TLS on both channels: every transfer that succeeds went
// encrypted, and a trusted certificate never reaches the judge.
void TstTls::chiffre() {
    QFETCH(QString, mode);
    QFETCH(QString, site);
    ServeurTls serveur(
        {QStringLiteral("pyftpdlib"), mode, cert(QStringLiteral("good")), m_racine->path()});
    QVERIFY2(serveur.port(), qPrintable(serveur.erreur()));
    jugeRepond(false);
    parametres(site.arg(serveur.port()));
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QVERIFY2(m_ftp->VersionTls() == "TLS 1.3" || m_ftp->VersionTls() == "TLS 1.2",
             qPrintable(m_ftp->VersionTls()));
    QVERIFY(m_juges.isEmpty());
    QVERIFY(QDir().mkpath(racine("d")));
    allerRetour(QStringLiteral("/d/"), racine("d"));
}

// vsftpd with require_ssl_reuse refuses any data connection that does not
// resume the control connection's session.
void TstTls::repriseDeSessionExigee() {
    QVERIFY(EcritFichierLocal(racine("lu.bin"), OctetsTest(100000)));
    ServeurTls serveur({QStringLiteral("vsftpd"), cert(QStringLiteral("good")), m_racine->path()});
    if (!serveur.port())
        QSKIP(qPrintable(serveur.erreur()));
    parametres(QStringLiteral("127.0.0.1:%1").arg(serveur.port()), true);
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QVERIFY(!m_ftp->VersionTls().isEmpty());
    QCOMPARE(m_ftp->DownloadFichier(QStringLiteral("/lu.bin"), local("lu")), short(1));
    QCOMPARE(LitFichierLocal(local("lu")), OctetsTest(100000));
    allerRetour(QStringLiteral("/pub/"), racine("pub"));
    // Still usable after the transfers: nothing was left unread.
    QCOMPARE(m_ftp->AttribueRepertoireCourant(QStringLiteral("/pub")), short(1));
}

// A folder of three levels dragged down and back up in the window, every
// command and transfer encrypted on a server that accepts nothing else.
void TstTls::arbreDansLaFenetre() {
    const QMap<QString, QByteArray> fichiers{{"a.txt", OctetsTest(10)},
                                             {"n1/b.txt", OctetsTest(2000)},
                                             {"n1/n2/c.bin", OctetsTest(300000)},
                                             {"n1/n2/n3/d.txt", OctetsTest(1)}};
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it) {
        QVERIFY(QDir().mkpath(racine("pub/arbre/" + it.key().section(u'/', 0, -2))));
        QVERIFY(EcritFichierLocal(racine("pub/arbre/" + it.key()), it.value()));
    }
    ServeurTls serveur({QStringLiteral("vsftpd"), cert(QStringLiteral("good")), m_racine->path()});
    if (!serveur.port())
        QSKIP(qPrintable(serveur.erreur()));
    BancFenetre banc;
    QVERIFY(banc.Renouvelle());
    Reglages::Relit();
    Reglages::Ecrit(Reglages::TxtSite, serveur.site());
    Reglages::Ecrit(Reglages::Chiffrement, ChiffrementEnTexte(Chiffrement::Obligatoire));
    Reglages::EcritBooleen(Reglages::ConAuto, true);
    Reglages::Ecrit(Reglages::PathSite, QStringLiteral("/pub/"));
    for (const Reglages::Cle &c : {Reglages::DrvLoc, Reglages::DirLoc, Reglages::FilLoc})
        Reglages::Ecrit(c, banc.Local());
    auto f = DemarreFenetre();
    Form1Ui &u = f->Ui();
    QCOMPARE(f->etat().CO(), short(-1));
    QVERIFY(!u.TxtAction->toPlainText().contains(QStringLiteral("non chiffrée")));

    f->navigateurSite().RafraichitSite(QStringLiteral("/pub/arbre/"));
    u.dirLocal->setPath(banc.Local());
    banc.prompts.reponses << Prompts::Bouton::Oui;
    f->etat().DefinitCaDrague(true);
    f->navigateurLocal().dirLocal_MouseUp();
    QVERIFY2(u.TxtAction->toPlainText().contains(
                 QStringLiteral(" > Déplacement réussi de 4 fichiers dans arbre")),
             qPrintable(u.TxtAction->toPlainText()));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(LitFichierLocal(banc.Local("arbre/" + it.key())), it.value());

    // The copy goes back up under another name.
    QVERIFY(QDir(banc.Local()).rename(QStringLiteral("arbre"), QStringLiteral("montee")));
    f->navigateurSite().RafraichitSite(QStringLiteral("/pub/"));
    u.dirLocal->setPath(banc.Local());
    for (int i = 0; i < u.dirLocal->ListCount(); ++i)
        if (u.dirLocal->List(i) == banc.Local(QStringLiteral("montee")))
            u.dirLocal->setListIndex(i);
    banc.prompts.reponses << Prompts::Bouton::Oui;
    f->glisserDeposer().trvSiteDir_DragDrop(u.dirLocal);
    QVERIFY2(u.TxtAction->toPlainText().contains(
                 QStringLiteral(" > Déplacement réussi de 4 fichiers dans montee")),
             qPrintable(u.TxtAction->toPlainText()));
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        QCOMPARE(LitFichierLocal(racine("pub/montee/" + it.key())), it.value());
}

void TstTls::certificatNonFiable_data() {
    QTest::addColumn<QString>("certificat");
    QTest::addColumn<int>("juge"); // -1 none, 0 refuses, 1 accepts
    QTest::addColumn<QString>("raison");
    const QString nom = QStringLiteral("le certificat n’est pas celui de « 127.0.0.1 »");
    const QString expire = QStringLiteral("le certificat a expiré");
    const QString signe = QStringLiteral("le certificat est auto-signé");
    for (int juge : {-1, 0, 1}) {
        const char *quoi = juge < 0 ? "sans juge" : juge == 0 ? "refusé" : "accepté";
        QTest::addRow("autre nom, %s", quoi) << "wrong-name" << juge << nom;
        QTest::addRow("expiré, %s", quoi) << "expired" << juge << expire;
        QTest::addRow("auto-signé, %s", quoi) << "self" << juge << signe;
    }
}

void TstTls::certificatNonFiable() {
    QFETCH(QString, certificat);
    QFETCH(int, juge);
    QFETCH(QString, raison);
    ServeurTls serveur({QStringLiteral("pyftpdlib"), QStringLiteral("explicit"), cert(certificat),
                        m_racine->path()});
    QVERIFY2(serveur.port(), qPrintable(serveur.erreur()));
    if (juge >= 0)
        jugeRepond(juge == 1);
    parametres(QStringLiteral("127.0.0.1:%1").arg(serveur.port()));
    const short resultat = m_ftp->Connexion();
    if (juge >= 0) {
        QCOMPARE(m_juges.size(), 1);
        const Certificat &c = m_juges.first();
        QCOMPARE(c.hote, QStringLiteral("127.0.0.1"));
        QCOMPARE(c.port, serveur.port());
        QCOMPARE(c.empreinte, empreinteOpenssl(cert(certificat)));
        QVERIFY2(c.raison.contains(raison), qPrintable(c.raison));
        QVERIFY2(c.sujet.startsWith("CN=") && c.sujet.contains("O=Quillon tests"),
                 qPrintable(c.sujet));
        QVERIFY(c.debut.isValid() && c.debut < c.fin && c.fin.timeSpec() == Qt::UTC);
        QCOMPARE(c.fin < QDateTime::currentDateTimeUtc(), certificat == "expired");
        QVERIFY(!c.der.isEmpty());
    }
    if (juge == 1) {
        QCOMPARE(resultat, short(-1));
        QVERIFY(QDir().mkpath(racine("d")));
        allerRetour(QStringLiteral("/d/"), racine("d"));
    } else {
        QCOMPARE(resultat, short(0));
        QVERIFY(!m_ftp->hConnexion());
        QVERIFY2(m_ftp->DerniereErreur().startsWith("certificat refusé : ") &&
                     m_ftp->DerniereErreur().contains(raison),
                 qPrintable(m_ftp->DerniereErreur()));
    }
}

void TstTls::serveurSansTls_data() {
    QTest::addColumn<int>("chiffrement");
    QTest::addColumn<bool>("connecte");
    QTest::addColumn<bool>("auth");
    QTest::newRow("si disponible") << int(Chiffrement::SiDisponible) << true << true;
    QTest::newRow("obligatoire") << int(Chiffrement::Obligatoire) << false << true;
    QTest::newRow("aucun") << int(Chiffrement::Aucun) << true << false;
}

// A server that refuses AUTH TLS: clear text only when allowed, and then the
// name and password never go out before the refusal.
void TstTls::serveurSansTls() {
    QFETCH(int, chiffrement);
    QFETCH(bool, connecte);
    QFETCH(bool, auth);
    ServeurScripte serveur(QStringLiteral("normal"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    serveur.parametres();
    sChiffrement = Chiffrement(chiffrement);
    QCOMPARE(m_ftp->Connexion(), short(connecte ? -1 : 0));
    QCOMPARE(m_ftp->VersionTls(), QString());
    if (connecte) {
        Dictionnaire dic;
        m_ftp->EnumereFichier(dic, QStringLiteral("/"));
        QVERIFY(dic.Count() > 0);
    } else {
        QVERIFY2(m_ftp->DerniereErreur().contains("ne propose pas TLS"),
                 qPrintable(m_ftp->DerniereErreur()));
    }
    m_ftp.reset();
    QTRY_VERIFY_WITH_TIMEOUT(serveur.journal().contains("-conn 1"), 10000);
    const QString journal = serveur.journal();
    QCOMPARE(journal.contains("1> AUTH TLS"), auth);
    QCOMPARE(journal.contains("1> USER"), connecte);
    if (auth && connecte)
        QVERIFY2(journal.indexOf("1> AUTH TLS") < journal.indexOf("1> USER"), qPrintable(journal));
}

// A man in the middle answering AUTH with an error: where TLS is known to be
// expected (a pinned certificate, one accepted for good for that host and
// port), the connection stops there and says why, in the window too; only
// "Aucun" goes on in clear text.
void TstTls::enClairInterdit() {
    BancFenetre banc; // settings of its own, where the decision is stored
    QVERIFY(banc.Renouvelle());
    Reglages::Relit();
    ServeurScripte serveur(QStringLiteral("normal"));
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    const QString pin = empreinteOpenssl(cert("self"));

    // quillon-ftp with a pin, whatever --tls says short of off.
    const QString url = QStringLiteral("ftp://u:p@127.0.0.1:%1/f").arg(serveur.port());
    for (const QString &tls : {QStringLiteral("--tls=auto"), QStringLiteral("--tls=required")}) {
        const Resultat r = lanceOutil({tls, "--pin", pin, QStringLiteral("size"), url});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.erreur.contains("connexion en clair refusée") &&
                     r.erreur.contains("une empreinte de certificat est imposée"),
                 r.erreur.constData());
    }
    QCOMPARE(lanceOutil({"--tls=off", "--pin", pin, QStringLiteral("size"), url}).code, 2);

    // A certificate accepted for good for this host and port.
    Certificat accepte;
    accepte.hote = QStringLiteral("127.0.0.1");
    accepte.port = serveur.port();
    accepte.empreinte = pin;
    QVERIFY(DecisionsCertificats::AccepteToujours(accepte));
    serveur.parametres();
    QCOMPARE(m_ftp->Connexion(), short(0));
    QVERIFY(m_ftp->EnClairRefuse());
    const QString raison = m_ftp->DerniereErreur();
    QVERIFY2(raison.startsWith("connexion en clair refusée : le serveur ne propose pas TLS") &&
                 raison.contains("accepté pour toujours pour 127.0.0.1:" +
                                 QString::number(serveur.port())),
             qPrintable(raison));

    Reglages::Ecrit(Reglages::TxtSite, serveur.site());
    Reglages::Ecrit(Reglages::TxtUtilisateur, QStringLiteral("u"));
    Reglages::Ecrit(Reglages::TxtMDP, QStringLiteral("p"));
    {
        auto f = DemarreFenetre();
        f->gestionConnexion().ConnexionDemarrage();
        const QStringList lignes = f->Ui().TxtAction->toPlainText().trimmed().split(u'\n');
        QVERIFY(lignes.size() >= 2);
        QCOMPARE(lignes.last().mid(8), " > " + raison);
        QCOMPARE(f->etat().CO(), short(0));
    }
    // "Aucun" is the one way to clear text; the refusals sent no password.
    sChiffrement = Chiffrement::Aucun;
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QVERIFY(!m_ftp->EnClairRefuse());
    m_ftp.reset();
    QTRY_VERIFY_WITH_TIMEOUT(serveur.journal().count("-conn ") == serveur.journal().count("+conn "),
                             10000);
    const QString journal = serveur.journal();
    const int connexions = journal.count("+conn ");
    QVERIFY2(connexions >= 5 && journal.count("> AUTH TLS") == connexions - 1, qPrintable(journal));
    QCOMPARE(journal.count("> USER"), 1);
    QCOMPARE(journal.count("> PASS"), 1);
    QVERIFY2(journal.contains(QString::number(connexions) + "> USER"), qPrintable(journal));
}

void TstTls::finDesDonnees_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("raison"); // empty: the download succeeds
    const QString coupe = QStringLiteral("transfert coupé : la connexion de données chiffrée "
                                         "s'est fermée sans close_notify");
    QTest::newRow("en clair, 226") << false << "normal" << QStringList{} << QString();
    QTest::newRow("TLS sans close_notify, taille dans la réponse 150")
        << true << "normal" << QStringList{} << QString();
    QTest::newRow("TLS sans close_notify, taille par SIZE")
        << true << "normal" << QStringList{"announce=no"} << QString();
    QTest::newRow("TLS avec close_notify, aucune taille")
        << true << "normal" << QStringList{"close-notify=yes", "announce=no", "size=no"}
        << QString();
    QTest::newRow("TLS sans close_notify ni taille connue, 226")
        << true << "normal" << QStringList{"announce=no", "size=no"} << coupe;
    QTest::newRow("en clair, coupé puis 426")
        << false << "cut-download" << QStringList{} << "Connection closed";
    QTest::newRow("TLS coupé sans close_notify, 426")
        << true << "cut-download" << QStringList{} << "Connection closed";
    QTest::newRow("TLS coupé sans close_notify, 226")
        << true << "cut-226" << QStringList{} << coupe;
}

// Under TLS a download ends with the server's close_notify, or with as many
// bytes as the server announced: a cut that the final reply does not report
// (a man in the middle closing the data connection) fails and leaves the old
// file. An upload ends with close_notify, which the server reads as the end.
void TstTls::finDesDonnees() {
    QFETCH(bool, tls);
    QFETCH(QString, mode);
    QFETCH(QStringList, options);
    QFETCH(QString, raison);
    const bool reussi = raison.isEmpty();
    if (tls)
        options << "tls=" + cert("self");
    ServeurScripte serveur(mode, options);
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    serveur.parametres();
    sChiffrement = tls ? Chiffrement::Obligatoire : Chiffrement::Aucun;
    jugeRepond(true);
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QCOMPARE(m_ftp->VersionTls().isEmpty(), !tls);
    QVERIFY(EcritFichierLocal(local("f"), "avant"));
    QCOMPARE(m_ftp->DownloadFichier(QStringLiteral("/alpha.bin"), local("f")), short(reussi));
    QCOMPARE(LitFichierLocal(local("f")), reussi ? OctetsTest(3000) : QByteArray("avant"));
    QVERIFY2(m_ftp->DerniereErreur().contains(raison), qPrintable(m_ftp->DerniereErreur()));
    if (reussi) {
        QVERIFY(EcritFichierLocal(local("envoi"), OctetsTest(200000)));
        QCOMPARE(m_ftp->UploadFichier(local("envoi"), QStringLiteral("/envoi")), short(1));
        QVERIFY2(serveur.journal().contains("stored 200000 bytes"), qPrintable(serveur.journal()));
    }
    // The session goes on after a cut.
    QCOMPARE(m_ftp->AttribueRepertoireCourant(QStringLiteral("/mid")), short(1));
}

// Over TLS, a download cut without close_notify keeps its partial file, and
// the next one continues it: the 150 reply counts what is left after REST,
// which is what arrives, so the end is trusted and the file is whole.
void TstTls::repriseChiffree() {
    ServeurScripte serveur(QStringLiteral("resume"), {"tls=" + cert("self")});
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    serveur.parametres();
    sChiffrement = Chiffrement::Obligatoire;
    jugeRepond(true);
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QVERIFY(!m_ftp->VersionTls().isEmpty());
    QCOMPARE(m_ftp->DownloadFichier(QStringLiteral("/gros.bin"), local("g")), short(0));
    const QByteArray contenu = OctetsTest(3 * 1024 * 1024 + 17);
    QCOMPARE(LitFichierLocal(local(".g.quillon-partiel")), contenu.left(contenu.size() / 2));
    QCOMPARE(m_ftp->DownloadFichier(QStringLiteral("/gros.bin"), local("g")), short(1));
    QCOMPARE(LitFichierLocal(local("g")), contenu);
    QVERIFY(serveur.journal().contains(QStringLiteral("> REST %1\n").arg(contenu.size() / 2)));
    QVERIFY(!QFile::exists(local(".g.quillon-partiel")));
}

void TstTls::listeCoupee_data() {
    QTest::addColumn<bool>("mlsd");
    QTest::newRow("LIST") << false;
    QTest::newRow("MLSD") << true;
}

// A listing has no size announced: under TLS only close_notify ends it. Cut
// after 1706 of its 10000 entries and followed by 226, it lists nothing,
// from the session as from quillon-ftp; a download cut the same way fails
// there too, the old file kept.
void TstTls::listeCoupee() {
    QFETCH(bool, mlsd);
    const QStringList options{"tls=" + cert("self"), mlsd ? "feat=mlst,utf8" : "feat=utf8"};
    ServeurScripte coupe(QStringLiteral("cut-226"), options);
    ServeurScripte entier(QStringLiteral("normal"), options + QStringList{"close-notify=yes"});
    QVERIFY2(coupe.demarre() && entier.demarre(), qPrintable(coupe.erreur() + entier.erreur()));
    sChiffrement = Chiffrement::Obligatoire;
    jugeRepond(true);

    coupe.parametres();
    QCOMPARE(m_ftp->Connexion(), short(-1));
    Dictionnaire dic;
    m_ftp->EnumereFichier(dic, QStringLiteral("/"));
    QCOMPARE(dic.Count(), 0);
    QVERIFY2(m_ftp->DerniereErreur().startsWith("transfert coupé"),
             qPrintable(m_ftp->DerniereErreur()));
    QVERIFY(coupe.journal().contains(mlsd ? "1> MLSD" : "1> LIST"));

    // The same server ending properly lists in full.
    entier.parametres();
    QCOMPARE(m_ftp->Connexion(), short(-1));
    m_ftp->EnumereFichier(dic, QStringLiteral("/"));
    QVERIFY2(dic.Existe(QStringLiteral("/zeta.txt")), qPrintable(m_ftp->DerniereErreur()));

    const QString pin = empreinteOpenssl(cert("self"));
    const QString url = QStringLiteral("ftp://u:p@127.0.0.1:%1/").arg(coupe.port());
    Resultat r = lanceOutil({"--pin", pin, QStringLiteral("ls"), url});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.contains("ls: transfert coupé"), r.erreur.constData());
    QVERIFY(EcritFichierLocal(local("f"), "avant"));
    r = lanceOutil({"--pin", pin, QStringLiteral("get"), url + "alpha.bin", local("f")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.contains("get: transfert coupé"), r.erreur.constData());
    QCOMPARE(LitFichierLocal(local("f")), QByteArray("avant"));
}

// The data connection goes to the control peer's address; under TLS it must
// also be the same server, by its certificate.
void TstTls::donneesDUnAutreServeur() {
    ServeurScripte serveur(QStringLiteral("normal"),
                           {"tls=" + cert("self"), "data-cert=" + cert("good")});
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    serveur.parametres();
    jugeRepond(true);
    QCOMPARE(m_ftp->Connexion(), short(-1));
    QVERIFY(EcritFichierLocal(local("f"), "avant"));
    QCOMPARE(m_ftp->DownloadFichier(QStringLiteral("/alpha.bin"), local("f")), short(0));
    QVERIFY2(m_ftp->DerniereErreur().contains("n’est pas celui de la connexion de contrôle"),
             qPrintable(m_ftp->DerniereErreur()));
    QCOMPARE(LitFichierLocal(local("f")), QByteArray("avant"));
    QCOMPARE(m_juges.size(), 1); // the control connection's only
}

void TstTls::negociationHostile_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("implicite");
    QTest::addColumn<QString>("raison");
    QTest::newRow("autre chose que TLS après 234") << "tls-garbage" << false << "TLS";
    QTest::newRow("réponse injectée en clair") << "tls-injection" << false << "en clair";
    QTest::newRow("implicite, accueil en clair") << "garbage-greeting" << true << "TLS";
    QTest::newRow("implicite, serveur muet") << "stall-greeting" << true << "délai dépassé";
}

// Each ends with a reason, within the time-out, and no password sent.
void TstTls::negociationHostile() {
    QFETCH(QString, mode);
    QFETCH(bool, implicite);
    QFETCH(QString, raison);
    ServeurScripte serveur(mode);
    QVERIFY2(serveur.demarre(), qPrintable(serveur.erreur()));
    serveur.parametres();
    if (implicite)
        sSite = "ftps://" + sSite;
    m_ftp->setDelaiMs(800);
    jugeRepond(true);
    QCOMPARE(m_ftp->Connexion(), short(0));
    QVERIFY2(m_ftp->DerniereErreur().contains(raison), qPrintable(m_ftp->DerniereErreur()));
    QVERIFY(!m_ftp->hConnexion());
    QVERIFY(!serveur.journal().contains("> PASS"));
}

// quillon-ftp: a pinned certificate is the only one accepted, trusted or not.
void TstTls::outilEmpreinte() {
    QVERIFY(EcritFichierLocal(racine("f.txt"), "secret content\n"));
    ServeurTls autoSigne(
        {QStringLiteral("pyftpdlib"), QStringLiteral("explicit"), cert("self"), m_racine->path()});
    ServeurTls fiable(
        {QStringLiteral("pyftpdlib"), QStringLiteral("implicit"), cert("good"), m_racine->path()});
    QVERIFY2(autoSigne.port() && fiable.port(), qPrintable(autoSigne.erreur() + fiable.erreur()));
    const QString url =
        QStringLiteral("ftp://quillon:secret@127.0.0.1:%1/f.txt").arg(autoSigne.port());
    const QString urlFiable = QStringLiteral("ftps://127.0.0.1:%1/f.txt").arg(fiable.port());
    const QString empreinte = empreinteOpenssl(cert("self"));
    QCOMPARE(empreinte.size(), 95);
    const QString empreinteCompacte = empreinte.toLower().remove(u':');

    // Untrusted, no pin.
    Resultat r = lanceOutil({QStringLiteral("get"), url, local("a")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.contains("auto-signé"), r.erreur.constData());
    // The right pin, in either form.
    r = lanceOutil(
        {QStringLiteral("--pin"), empreinteCompacte, QStringLiteral("get"), url, local("b")});
    QVERIFY2(r.code == 0, r.erreur.constData());
    QCOMPARE(LitFichierLocal(local("b")), QByteArray("secret content\n"));
    r = lanceOutil(
        {"--tls=required", "--pin=" + empreinte, QStringLiteral("get"), url, local("c")});
    QVERIFY2(r.code == 0, r.erreur.constData());
    // A trusted certificate without a pin; with another one's pin, refused.
    r = lanceOutil({QStringLiteral("get"), urlFiable, local("d")});
    QVERIFY2(r.code == 0, r.erreur.constData());
    r = lanceOutil(
        {QStringLiteral("--pin"), empreinte, QStringLiteral("get"), urlFiable, local("e")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.contains("certificat refusé"), r.erreur.constData());
    QVERIFY(!QFile::exists(local("e")));
    // A tree over three connections: each one takes the certificate the first
    // one accepted, pinned or trusted, and is encrypted as the first one.
    for (int i = 0; i < 6; ++i)
        QVERIFY(QDir().mkpath(racine(QStringLiteral("arbre/d%1").arg(i % 2))) &&
                EcritFichierLocal(racine(QStringLiteral("arbre/d%1/f%2").arg(i % 2).arg(i)),
                                  OctetsTest(40000 + i)));
    const QString arbre = QStringLiteral("ftp://quillon:secret@127.0.0.1:%1/arbre/");
    r = lanceOutil(
        {"--pin", empreinte, "get", "-r", "-P", "3", arbre.arg(autoSigne.port()), local("arbre1")});
    QVERIFY2(r.code == 0 && r.erreur.isEmpty(), r.erreur.constData());
    r = lanceOutil({"get", "-r", "-P", "3",
                    QStringLiteral("ftps://127.0.0.1:%1/arbre/").arg(fiable.port()),
                    local("arbre2")});
    QVERIFY2(r.code == 0 && r.erreur.isEmpty(), r.erreur.constData());
    for (int i = 0; i < 6; ++i)
        for (const char *copie : {"arbre1", "arbre2"})
            QCOMPARE(LitFichierLocal(local(
                         QStringLiteral("%1/d%2/f%3").arg(QLatin1String(copie)).arg(i % 2).arg(i))),
                     OctetsTest(40000 + i));
    // A plain server under --tls=required.
    TestServeur &clair = TestServeur::instance();
    QVERIFY2(clair.valide(), qPrintable(clair.erreur()));
    r = lanceOutil({QStringLiteral("--tls=required"), QStringLiteral("pwd"), clair.url("/")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.erreur.contains("ne propose pas TLS"), r.erreur.constData());
    r = lanceOutil({QStringLiteral("--tls=off"), QStringLiteral("pwd"), clair.url("/")});
    QCOMPARE(r.code, 0);
    // Malformed options are usage errors.
    for (const QStringList &options :
         {QStringList{"--pin", "12:34"}, QStringList{"--pin"}, QStringList{"--tls=maybe"},
          QStringList{"--pin", empreinteCompacte + "0"}}) {
        r = lanceOutil(options + QStringList{QStringLiteral("pwd"), url});
        QVERIFY2(r.code == 2, qPrintable(options.join(' ')));
    }
}

QTEST_MAIN(TstTls)
#include "tst_tls.moc"
