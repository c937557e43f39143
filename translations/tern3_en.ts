<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name>kvo::FieldCheck</name>
    <message>
        <source>is outside %1 to %2</source>
        <translation>is outside %1 to %2</translation>
    </message>
    <message>
        <source>is above %1</source>
        <translation>is above %1</translation>
    </message>
    <message>
        <source>is below %1</source>
        <translation>is below %1</translation>
    </message>
</context>
<context>
    <name>kvo::TFormEtalonnageHT</name>
    <message>
        <source>Etalonnage Haute-Tension</source>
        <translation>High-Voltage Calibration</translation>
    </message>
    <message>
        <source> Paramètres </source>
        <translation> Settings </translation>
    </message>
    <message>
        <source>Variation (V)</source>
        <translation>Range (V)</translation>
    </message>
    <message>
        <source>Par pas de</source>
        <translation>In steps of</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Comptage</source>
        <translation>Counting</translation>
    </message>
    <message>
        <source>mn</source>
        <translation>min</translation>
    </message>
    <message>
        <source> Progression </source>
        <translation> Progress </translation>
    </message>
    <message>
        <source>Haute-Tension (V)</source>
        <translation>High voltage (V)</translation>
    </message>
    <message>
        <source>Temps restant</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source> Date/Heure </source>
        <translation> Date/Time </translation>
    </message>
    <message>
        <source>Départ</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Arrêt</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Raz</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source> Acquisition </source>
        <translation> Acquisition </translation>
    </message>
    <message>
        <source>Sauver</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Imprimer</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Echelle</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source> Graphe </source>
        <translation> Chart </translation>
    </message>
    <message>
        <source>HT (V)</source>
        <translation>HV (V)</translation>
    </message>
    <message>
        <source>Comptage (coups)</source>
        <translation>Counts</translation>
    </message>
    <message>
        <source> Comptage = f(HT) </source>
        <translation> Counts = f(HV) </translation>
    </message>
    <message>
        <source>La haute-tension minimum est supérieure ou égale à la haute-tension maximum...</source>
        <translation>The minimum high voltage is greater than or equal to the maximum high voltage...</translation>
    </message>
    <message>
        <source>Le temps de stabilisation de la sonde (&quot;%1&quot;) n&apos;est pas un nombre entier de secondes.</source>
        <translation>The probe&apos;s settling time (&quot;%1&quot;) is not a whole number of seconds.</translation>
    </message>
    <message>
        <source>Fichier d&apos;étalonnage</source>
        <translation>Calibration file</translation>
    </message>
    <message>
        <source>Fichier d&apos;étalonnage HT (*.txt)</source>
        <translation>HV calibration file (*.txt)</translation>
    </message>
    <message>
        <source>L&apos;imprimante n&apos;a pas pu commencer la page</source>
        <translation>The printer could not start the page</translation>
    </message>
</context>
<context>
    <name>kvo::TFormTern3About</name>
    <message>
        <source>A propos...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Lit la mémoire des sondes radon TERN3, règle leurs paramètres et mesure le plateau de comptage de leur détecteur.</source>
        <translation>Reads the memory of TERN3 radon probes, sets their parameters and measures the counting plateau of their detector.</translation>
    </message>
    <message>
        <source>&amp;Guide de l&apos;utilisateur</source>
        <translation>&amp;User Guide</translation>
    </message>
</context>
<context>
    <name>kvo::TFormTern3Clock</name>
    <message>
        <source>Horloge</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>jj/mm/aa</source>
        <translation>dd/mm/yy</translation>
    </message>
    <message>
        <source>hh:mm</source>
        <translation>hh:mm</translation>
    </message>
    <message>
        <source>Utiliser l&apos;horloge système</source>
        <translation>Use System Clock</translation>
    </message>
    <message>
        <source>Modifier</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>Conserver</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> Horloge Système </source>
        <translation> System Clock </translation>
    </message>
    <message>
        <source> Horloge Sonde </source>
        <translation> Probe Clock </translation>
    </message>
    <message>
        <source>&apos;%1 %2&apos; n&apos;est pas une date et une heure valides (jj/mm/aa hh:mm).</source>
        <translation>&apos;%1 %2&apos; is not a valid date and time (dd/mm/yy hh:mm).</translation>
    </message>
</context>
<context>
    <name>kvo::TFormTern3Config</name>
    <message>
        <source>Paramètres</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Batterie</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Haute-Tension</source>
        <translation>High Voltage</translation>
    </message>
    <message>
        <source>Mesures</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Commentaires</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>Charger</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Sauver</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Lire</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Ecrire</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Initialiser</source>
        <translation>Initialize</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Des commentaires personnalisés peuvent être sauvegardés dans 
la mémoire de l&apos;appareil.
Ceux-ci n&apos;ont pas d&apos;influence sur le fonctionnement de l&apos;appareil.
Maximum : 240 caractères.</source>
        <translation>Comments of your own can be saved in
the memory of the instrument.
They have no influence on how the instrument works.
Maximum: 240 characters.</translation>
    </message>
    <message>
        <source>Version Soft</source>
        <translation>Software Version</translation>
    </message>
    <message>
        <source>Nombre de mesures (mémoire interne)</source>
        <translation>Number of measurements (internal memory)</translation>
    </message>
    <message>
        <source> MSB </source>
        <translation> MSB </translation>
    </message>
    <message>
        <source> LSB </source>
        <translation> LSB </translation>
    </message>
    <message>
        <source>Réservé</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>Initialisation</source>
        <translation>Initialization</translation>
    </message>
    <message>
        <source>La mémoire de l&apos;appareil sera effacée !
<byte value="xd"/>Continuer ?</source>
        <translation>The memory of the instrument will be erased!
<byte value="xd"/>Continue?</translation>
    </message>
    <message>
        <source>%1 : envoyé &quot;%2&quot;, relu &quot;%3&quot;</source>
        <translation>%1: sent &quot;%2&quot;, read back &quot;%3&quot;</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;a pas été chargé :</source>
        <translation>The file %1 was not loaded:</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un fichier de paramètres : il n&apos;a pas de section [Header]. Rien n&apos;a été chargé.</source>
        <translation>The file %1 is not a parameter file: it has no [Header] section. Nothing was loaded.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormTern3Main</name>
    <message>
        <source>Identification</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>Mot de passe</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mot de passe incorrect !</source>
        <translation>Wrong Password !</translation>
    </message>
    <message>
        <source>Répertoire par défaut</source>
        <translation>Default Directory</translation>
    </message>
    <message>
        <source>  Fichier  </source>
        <translation>  File  </translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Enregistrer Sous</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>  Sonde  </source>
        <translation>  Probe  </translation>
    </message>
    <message>
        <source>Lecture</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Initialisation</source>
        <translation>Initialization</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>  Paramètres  </source>
        <translation>  Parameters  </translation>
    </message>
    <message>
        <source>  Etalonnage HT  </source>
        <translation>  HV Calibration  </translation>
    </message>
    <message>
        <source>  Maintenance  </source>
        <translation>  Maintenance  </translation>
    </message>
    <message>
        <source> (démo)</source>
        <translation> (demo)</translation>
    </message>
    <message>
        <source>Un étalonnage haute-tension est en cours : arrêtez-le avant toute autre opération sur la sonde.</source>
        <translation>A high-voltage calibration is running: stop it before any other operation on the probe.</translation>
    </message>
    <message>
        <source>La mémoire lue se termine par %1 octets qui ne forment pas une mesure entière ; ils ont été ignorés.</source>
        <translation>The memory read ends with %1 bytes that are no whole measurement; they were left out.</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>Text File (*.txt)</translation>
    </message>
    <message>
        <source>Quitter ?</source>
        <translation>Quit?</translation>
    </message>
    <message>
        <source>Les données en cours n&apos;ont pas été enregistrées.<byte value="xd"/>
Voulez-vous les enregistrer avant de quitter ?</source>
        <translation>The current data have not been saved.<byte value="xd"/>
Do you want to save them before quitting?</translation>
    </message>
    <message>
        <source>Erreur inattendue</source>
        <translation>Unexpected error</translation>
    </message>
    <message>
        <source>Le fichier data.txt du dossier de travail est remplacé par la prochaine Lecture : choisissez un autre nom ou un autre dossier.</source>
        <translation>data.txt of the working folder is replaced by the next Read: choose another name or folder.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormTern3Read</name>
    <message>
        <source>Lecture</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Prochaine maintenance : </source>
        <translation>Next maintenance: </translation>
    </message>
    <message>
        <source>Mesures attendues</source>
        <translation>Measurements expected</translation>
    </message>
    <message>
        <source>Mesures lues</source>
        <translation>Measurements read</translation>
    </message>
</context>
<context>
    <name>kvo::Tern3Fields</name>
    <message>
        <source> Sonde </source>
        <translation> Probe </translation>
    </message>
    <message>
        <source>Type de sonde</source>
        <translation>Probe type</translation>
    </message>
    <message>
        <source>Numéro de sonde</source>
        <translation>Probe number</translation>
    </message>
    <message>
        <source> Historique </source>
        <translation> History </translation>
    </message>
    <message>
        <source>Lancement :</source>
        <translation>Launch:</translation>
    </message>
    <message>
        <source> Maintenance </source>
        <translation> Maintenance </translation>
    </message>
    <message>
        <source>Dernière Maintenance</source>
        <translation>Last Maintenance</translation>
    </message>
    <message>
        <source>Intervalle (ans)</source>
        <translation>Interval (years)</translation>
    </message>
    <message>
        <source>Prochaine Maintenance</source>
        <translation>Next Maintenance</translation>
    </message>
    <message>
        <source>Valeur Décimale</source>
        <translation>Decimal Value</translation>
    </message>
    <message>
        <source> Surveillance </source>
        <translation> Monitoring </translation>
    </message>
    <message>
        <source>Tension de batterie basse (V)</source>
        <translation>Low battery voltage (V)</translation>
    </message>
    <message>
        <source>Tension de batterie minimum (V)</source>
        <translation>Minimum battery voltage (V)</translation>
    </message>
    <message>
        <source>Temps d&apos;attente avant arrêt (s)</source>
        <translation>Delay before switching off (s)</translation>
    </message>
    <message>
        <source> Veille </source>
        <translation> Standby </translation>
    </message>
    <message>
        <source>Temps d&apos;attente avant mise en veille (s)</source>
        <translation>Delay before standby (s)</translation>
    </message>
    <message>
        <source>Durée d&apos;affichage des résultats (s)</source>
        <translation>Results display time (s)</translation>
    </message>
    <message>
        <source> Calculs </source>
        <translation> Calculations </translation>
    </message>
    <message>
        <source>Coefficient</source>
        <translation>Coefficient</translation>
    </message>
    <message>
        <source>  Réglages  </source>
        <translation>  Settings  </translation>
    </message>
    <message>
        <source>HT Nominale (V)</source>
        <translation>Nominal HV (V)</translation>
    </message>
    <message>
        <source>Temps de stabilisation (s)</source>
        <translation>Settling time (s)</translation>
    </message>
    <message>
        <source> Conversion </source>
        <translation> Conversion </translation>
    </message>
    <message>
        <source>Coefficient de conversion</source>
        <translation>Conversion coefficient</translation>
    </message>
    <message>
        <source> Contrôle </source>
        <translation> Control </translation>
    </message>
    <message>
        <source>HT Minimum (V)</source>
        <translation>Minimum HV (V)</translation>
    </message>
    <message>
        <source>HT Maximum (V)</source>
        <translation>Maximum HV (V)</translation>
    </message>
    <message>
        <source> Test </source>
        <translation> Test </translation>
    </message>
    <message>
        <source>Fréquence de la led (Hz)</source>
        <translation>LED frequency (Hz)</translation>
    </message>
    <message>
        <source> Comptage </source>
        <translation> Counting </translation>
    </message>
    <message>
        <source>Durée de comptage (s)</source>
        <translation>Counting time (s)</translation>
    </message>
    <message>
        <source>Nombre de cycles</source>
        <translation>Number of cycles</translation>
    </message>
    <message>
        <source> Mémoire </source>
        <translation> Memory </translation>
    </message>
    <message>
        <source>Nombre max de mesures</source>
        <translation>Maximum number of measurements</translation>
    </message>
    <message>
        <source>Nombre de mesures affichables</source>
        <translation>Number of Measurements Shown</translation>
    </message>
    <message>
        <source>Commentaires</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>Heure de lancement</source>
        <translation>Launch time</translation>
    </message>
    <message>
        <source>Date de lancement</source>
        <translation>Launch date</translation>
    </message>
    <message>
        <source>Intervalle entre deux maintenances</source>
        <translation>Interval between maintenances</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Tension de Batterie Basse (V)</source>
        <translation>Low Battery Voltage (V)</translation>
    </message>
    <message>
        <source>Tension de Batterie Minimum (V)</source>
        <translation>Minimum Battery Voltage (V)</translation>
    </message>
    <message>
        <source>Temps d&apos;attente avant Extinction</source>
        <translation>Delay before Switching Off</translation>
    </message>
    <message>
        <source>Durée avant mise en veille</source>
        <translation>Delay before Standby</translation>
    </message>
    <message>
        <source>Durée d&apos;affichage des résultats</source>
        <translation>Results Display Time</translation>
    </message>
    <message>
        <source>Réservé</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>Coefficient Batterie</source>
        <translation>Battery Coefficient</translation>
    </message>
    <message>
        <source>Haute-Tension Nominale</source>
        <translation>Nominal High Voltage</translation>
    </message>
    <message>
        <source>Coefficient Haute-Tension</source>
        <translation>High-Voltage Coefficient</translation>
    </message>
    <message>
        <source>Haute-Tension Minimum</source>
        <translation>Minimum High Voltage</translation>
    </message>
    <message>
        <source>Haute-Tension Maximum</source>
        <translation>Maximum High Voltage</translation>
    </message>
    <message>
        <source>Temps de stabilisation</source>
        <translation>Settling Time</translation>
    </message>
    <message>
        <source>Fréquence Led Test</source>
        <translation>Test LED Frequency</translation>
    </message>
    <message>
        <source>Nombre maximum de mesures</source>
        <translation>Maximum Number of Measurements</translation>
    </message>
    <message>
        <source>Reserved</source>
        <translation>Reserved</translation>
    </message>
</context>
<context>
    <name>kvo::Tern3Flows</name>
    <message>
        <source>Echec de connexion !</source>
        <translation>Connexion Failed !</translation>
    </message>
    <message>
        <source>La mémoire est vide !</source>
        <translation>The probe memory is empty !</translation>
    </message>
    <message>
        <source>Initialisation réussie</source>
        <translation>Initialization succeeded</translation>
    </message>
    <message>
        <source>Erreur d&apos;initialization</source>
        <translation>Initialization failed</translation>
    </message>
    <message>
        <source>La sonde ne répond plus</source>
        <translation>The probe does not answer any more</translation>
    </message>
    <message>
        <source>Lecture des paramètres...</source>
        <translation>Reading the parameters...</translation>
    </message>
    <message>
        <source>Effacement des paramètres...</source>
        <translation>Erasing the parameters...</translation>
    </message>
    <message>
        <source>Envoi des paramètres...</source>
        <translation>Sending the parameters...</translation>
    </message>
    <message>
        <source>Vérification des paramètres...</source>
        <translation>Checking the parameters...</translation>
    </message>
    <message>
        <source>Effacement de la mémoire...</source>
        <translation>Erasing the memory...</translation>
    </message>
    <message>
        <source>Le périphérique USB est introuvable</source>
        <translation>USB Peripheral Not Found.</translation>
    </message>
    <message>
        <source>Impossible d&apos;accéder aux pilotes USB</source>
        <translation>Cannot Open USB Driver.</translation>
    </message>
</context>
<context>
    <name>kvo::viewer::TFormEchelle</name>
    <message>
        <source>Echelle</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Minimum (coups)</source>
        <translation>Minimum (counts)</translation>
    </message>
    <message>
        <source>Maximum (coups)</source>
        <translation>Maximum (counts)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; n&apos;est pas une valeur entière valide.</source>
        <translation>&apos;%1&apos; is not a valid integer value.</translation>
    </message>
    <message>
        <source>Erreur : La valeur minimum est supérieure à la valeur maximum.</source>
        <translation>Error: the minimum value is greater than the maximum value.</translation>
    </message>
</context>
</TS>
