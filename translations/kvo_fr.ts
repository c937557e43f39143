<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QObject</name>
    <message>
        <source>Unexpected error</source>
        <translation>Erreur inattendue</translation>
    </message>
    <message>
        <source>Records received : %1 / %2</source>
        <translation>Enregistrements reçus : %1 / %2</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
</context>
<context>
    <name>kvo::Channels</name>
    <message>
        <source>Radon (Pulses/h)</source>
        <translation>Radon (impulsions/h)</translation>
    </message>
    <message>
        <source>Radon (Bq/m3)</source>
        <translation>Radon (Bq/m3)</translation>
    </message>
    <message>
        <source>Pluviometer (mm H2O)</source>
        <translation>Pluviomètre (mm H2O)</translation>
    </message>
    <message>
        <source>Temperature (°C)</source>
        <translation>Température (°C)</translation>
    </message>
    <message>
        <source>Pressure (mBar)</source>
        <translation>Pression (mBar)</translation>
    </message>
    <message>
        <source>Humidity (%)</source>
        <translation>Humidité (%)</translation>
    </message>
    <message>
        <source>Sensor Supply (V)</source>
        <translation>Alimentation capteur (V)</translation>
    </message>
    <message>
        <source>Battery Voltage (V)</source>
        <translation>Tension batterie (V)</translation>
    </message>
    <message>
        <source>Shocks</source>
        <translation>Chocs</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Pump</source>
        <translation>Pompe</translation>
    </message>
    <message>
        <source>Heating</source>
        <translation>Chauffage</translation>
    </message>
    <message>
        <source>Alarm #1</source>
        <translation>Alarme n°1</translation>
    </message>
    <message>
        <source>Alarm #2</source>
        <translation>Alarme n°2</translation>
    </message>
    <message>
        <source>Alarm #3</source>
        <translation>Alarme n°3</translation>
    </message>
    <message>
        <source>Low Battery</source>
        <translation>Batterie faible</translation>
    </message>
    <message>
        <source>External Memory</source>
        <translation>Mémoire externe</translation>
    </message>
    <message>
        <source>Sensor Time Out</source>
        <translation>Capteur sans réponse</translation>
    </message>
    <message>
        <source>Watch-Dog Error</source>
        <translation>Erreur chien de garde</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Clock Error</source>
        <translation>Erreur horloge</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialisation</translation>
    </message>
    <message>
        <source>FTP Error</source>
        <translation>Erreur FTP</translation>
    </message>
</context>
<context>
    <name>kvo::ChartArea</name>
    <message>
        <source>Sensor #1</source>
        <translation>Capteur n°1</translation>
    </message>
    <message>
        <source>Sensor #2</source>
        <translation>Capteur n°2</translation>
    </message>
    <message>
        <source>Sensor #3</source>
        <translation>Capteur n°3</translation>
    </message>
    <message>
        <source>Sensor #4</source>
        <translation>Capteur n°4</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Maître</translation>
    </message>
    <message>
        <source>Marks</source>
        <translation>Repères</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>Curseur</translation>
    </message>
    <message>
        <source>Probe #%1</source>
        <translation>Sonde n°%1</translation>
    </message>
    <message>
        <source>Control Data General</source>
        <translation>Données de contrôle générales</translation>
    </message>
    <message>
        <source>Probe #</source>
        <translation>Sonde n°</translation>
    </message>
    <message>
        <source>Smoothing = </source>
        <translation>Lissage = </translation>
    </message>
    <message>
        <source>n.a.</source>
        <translation>n.d.</translation>
    </message>
    <message>
        <source>Minimum value is greater than maximum value...</source>
        <translation>La valeur minimale est supérieure à la valeur maximale...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid value</source>
        <translation>« %1 » n&apos;est pas une valeur valide</translation>
    </message>
    <message>
        <source>Drag a rectangle to zoom, double-click to undo the zoom.
Wheel: zoom the time axis; Shift and drag: move along it.
Click an axis to type its limits.</source>
        <translation>Tracez un rectangle pour zoomer, double-cliquez pour annuler le zoom.
Molette : zoom sur l&apos;axe du temps ; Maj et glisser : déplacement le long de celui-ci.
Cliquez sur un axe pour saisir ses limites.</translation>
    </message>
</context>
<context>
    <name>kvo::FieldCheck</name>
    <message>
        <source>is not a whole number</source>
        <translation>n&apos;est pas un nombre entier</translation>
    </message>
    <message>
        <source>is above %1</source>
        <translation>dépasse %1</translation>
    </message>
    <message>
        <source>is below %1</source>
        <translation>est inférieur à %1</translation>
    </message>
    <message>
        <source>is outside %1 to %2</source>
        <translation>est hors de %1 à %2</translation>
    </message>
    <message>
        <source>is not a decimal number</source>
        <translation>n&apos;est pas un nombre décimal</translation>
    </message>
    <message>
        <source>is not a decimal number (with &quot;.&quot; as separator)</source>
        <translation>n&apos;est pas un nombre décimal (avec « . » comme séparateur)</translation>
    </message>
    <message>
        <source>is longer than %1 characters</source>
        <translation>dépasse %1 caractères</translation>
    </message>
    <message>
        <source>is not made of digits only</source>
        <translation>n&apos;est pas fait que de chiffres</translation>
    </message>
    <message>
        <source>has more than %1 digits</source>
        <translation>a plus de %1 chiffres</translation>
    </message>
    <message>
        <source>is not a month mm/yyyy</source>
        <translation>n&apos;est pas un mois mm/aaaa</translation>
    </message>
    <message>
        <source>is not an hour from 00 to 23</source>
        <translation>n&apos;est pas une heure de 00 à 23</translation>
    </message>
    <message>
        <source>is not a date dd/mm/yy</source>
        <translation>n&apos;est pas une date jj/mm/aa</translation>
    </message>
    <message>
        <source>is not a time hh:nn</source>
        <translation>n&apos;est pas une heure hh:mn</translation>
    </message>
</context>
<context>
    <name>kvo::Link</name>
    <message>
        <source> *** Communication : RS232 *** </source>
        <translation> *** Communication : RS232 *** </translation>
    </message>
    <message>
        <source> *** Communication : Modem *** </source>
        <translation> *** Communication : Modem *** </translation>
    </message>
    <message>
        <source> *** Communication : USB *** </source>
        <translation> *** Communication : USB *** </translation>
    </message>
    <message>
        <source>USB Peripheral Not Found.</source>
        <translation>Périphérique USB introuvable.</translation>
    </message>
    <message>
        <source>Cannot Open USB Driver.</source>
        <translation>Impossible d&apos;ouvrir le pilote USB.</translation>
    </message>
</context>
<context>
    <name>kvo::Messages</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>« %1 » n&apos;est pas un nombre entier valide</translation>
    </message>
    <message>
        <source>File %1 has no %2 line</source>
        <translation>Le fichier %1 n&apos;a pas de ligne %2</translation>
    </message>
    <message>
        <source>File %1 line %2: %3%4</source>
        <translation>Fichier %1 ligne %2 : %3%4</translation>
    </message>
    <message>
        <source>a value is not an integer: </source>
        <translation>une valeur n&apos;est pas un nombre entier : </translation>
    </message>
    <message>
        <source>impossible date: </source>
        <translation>date impossible : </translation>
    </message>
    <message>
        <source>%1 of sensor %2: &apos;%3&apos; is not a valid integer value</source>
        <translation>%1 du capteur %2 : « %3 » n&apos;est pas un nombre entier valide</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a valid integer value</source>
        <translation>%1 : « %2 » n&apos;est pas un nombre entier valide</translation>
    </message>
    <message>
        <source>no END line: the file is not complete (Import opens it as it is)</source>
        <translation>pas de ligne END : le fichier n&apos;est pas complet (Importer l&apos;ouvre tel quel)</translation>
    </message>
    <message>
        <source>no HEADER line: not a data file</source>
        <translation>pas de ligne HEADER : ce n&apos;est pas un fichier de données</translation>
    </message>
    <message>
        <source>no MEASUREMENTS line: not a data file</source>
        <translation>pas de ligne MEASUREMENTS : ce n&apos;est pas un fichier de données</translation>
    </message>
    <message>
        <source>The probe was disconnected</source>
        <translation>La sonde a été déconnectée</translation>
    </message>
    <message>
        <source>not a serial port (a regular file)</source>
        <translation>ce n&apos;est pas un port série (un fichier ordinaire)</translation>
    </message>
    <message>
        <source>not a serial port</source>
        <translation>ce n&apos;est pas un port série</translation>
    </message>
    <message>
        <source>The connection to the probe on %1 was lost: the port stopped working (%2). Check the cable and that the probe is on</source>
        <translation>La liaison avec la sonde sur %1 est perdue : le port ne fonctionne plus (%2). Vérifiez le câble et que la sonde est allumée</translation>
    </message>
    <message>
        <source>The probe stopped sending after %1 of %2 measurements</source>
        <translation>La sonde a cessé d&apos;envoyer après %1 mesures sur %2</translation>
    </message>
    <message>
        <source>%1. The %2 measurements are kept in %3: the next read can resume from there</source>
        <translation>%1. Les %2 mesures sont conservées dans %3 : la prochaine lecture pourra reprendre à partir de là</translation>
    </message>
    <message>
        <source>%1. Nothing of this read was kept; the data loaded before are unchanged</source>
        <translation>%1. Rien de cette lecture n&apos;a été conservé ; les données chargées avant sont inchangées</translation>
    </message>
    <message>
        <source>The probe did not start sending the interval</source>
        <translation>La sonde n&apos;a pas commencé à envoyer l&apos;intervalle</translation>
    </message>
    <message>
        <source>The probe sent an incomplete parameter block (%1 of %2 bytes)</source>
        <translation>La sonde a envoyé un bloc de paramètres incomplet (%1 octets sur %2)</translation>
    </message>
    <message>
        <source>Sensor #%1 : ERROR</source>
        <translation>Capteur n°%1 : ERREUR</translation>
    </message>
    <message>
        <source>Sensor #%1 : OK</source>
        <translation>Capteur n°%1 : OK</translation>
    </message>
    <message>
        <source>The probe sent an incomplete header (%1 of %2 bytes)</source>
        <translation>La sonde a envoyé un en-tête incomplet (%1 octets sur %2)</translation>
    </message>
    <message>
        <source>no serial port beside a simulated probe</source>
        <translation>pas de port série à côté d&apos;une sonde simulée</translation>
    </message>
    <message>
        <source>%1 (%2 records received after a damaged one were left out)</source>
        <translation>%1 (%2 enregistrements reçus après un enregistrement endommagé ont été écartés)</translation>
    </message>
    <message>
        <source>%1. %2 is kept: the resume can be tried again</source>
        <translation>%1. %2 est conservé : la reprise peut être tentée à nouveau</translation>
    </message>
    <message>
        <source>Measurement %1 (record %2 held): bytes %3 to %4 differ</source>
        <translation>Mesure %1 (enregistrement %2 conservé) : les octets %3 à %4 diffèrent</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid %2 (%3 to %4)</source>
        <translation>« %1 » n&apos;est pas un %2 valide (%3 à %4)</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Impossible d&apos;ouvrir le fichier %1</translation>
    </message>
    <message>
        <source>File %1 is not a parameter file: it has no [Header] section</source>
        <translation>Le fichier %1 n&apos;est pas un fichier de paramètres : il n&apos;a pas de section [Header]</translation>
    </message>
    <message>
        <source>Measurements announced by the probe: %1
Measurements received: %2
Measurements kept: %3
</source>
        <translation>Mesures annoncées par la sonde : %1
Mesures reçues : %2
Mesures conservées : %3
</translation>
    </message>
    <message>
        <source>%1First measurements dropped (impossible date or value): %2
</source>
        <translation>%1Premières mesures écartées (date ou valeur impossible) : %2
</translation>
    </message>
    <message>
        <source>Cannot open file %1: it is a folder</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 : c&apos;est un dossier</translation>
    </message>
    <message>
        <source>Cannot open file %1: not a regular file (a FIFO, socket or device)</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 : ce n&apos;est pas un fichier ordinaire (un tube, une socket ou un périphérique)</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Impossible de créer le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write file %1</source>
        <translation>Impossible d&apos;écrire le fichier %1</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot read file %1: the file became shorter</source>
        <translation>Impossible de lire le fichier %1 : le fichier a raccourci</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2</source>
        <translation>Impossible de lire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot replace file %1: %2</source>
        <translation>Impossible de remplacer le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write %1 in place of %2: not the same folder</source>
        <translation>Impossible d&apos;écrire %1 à la place de %2 : ce n&apos;est pas le même dossier</translation>
    </message>
    <message>
        <source>Cannot write file %1: it already exists</source>
        <translation>Impossible d&apos;écrire le fichier %1 : il existe déjà</translation>
    </message>
    <message>
        <source>Cannot write %1: it is a folder; nothing was written</source>
        <translation>Impossible d&apos;écrire %1 : c&apos;est un dossier ; rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Cannot write %1: not a regular file (a FIFO, socket or device); nothing was written</source>
        <translation>Impossible d&apos;écrire %1 : ce n&apos;est pas un fichier ordinaire (un tube, une socket ou un périphérique) ; rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Cannot write %1: it is the input %2, which would be lost; nothing was written</source>
        <translation>Impossible d&apos;écrire %1 : c&apos;est le fichier d&apos;entrée %2, qui serait perdu ; rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Converting %1 and %2 would write the same file %3: nothing was written</source>
        <translation>Convertir %1 et %2 écrirait le même fichier %3 : rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Converting %1 would replace %2 with its export %3: nothing was written</source>
        <translation>Convertir %1 remplacerait %2 par son export %3 : rien n&apos;a été écrit</translation>
    </message>
</context>
<context>
    <name>kvo::Outcome</name>
    <message>
        <source>Connexion Failed !</source>
        <translation>Échec de la connexion !</translation>
    </message>
    <message>
        <source>Memory Reader Detected. Cannot Proceed.</source>
        <translation>Lecteur de mémoire détecté. Impossible de continuer.</translation>
    </message>
    <message>
        <source>Not enough measurements !</source>
        <translation>Pas assez de mesures !</translation>
    </message>
    <message>
        <source>The probe memory is empty !</source>
        <translation>La mémoire de la sonde est vide !</translation>
    </message>
    <message>
        <source>Fichier invalide</source>
        <translation>Fichier invalide</translation>
    </message>
    <message>
        <source>The data read are damaged: fewer than half of the measurements could be kept. Nothing was changed; read the probe again.</source>
        <translation>Les données lues sont endommagées : moins de la moitié des mesures a pu être conservée. Rien n&apos;a été modifié ; relisez la sonde.</translation>
    </message>
    <message>
        <source>Not enough measurements in the selected interval.</source>
        <translation>Pas assez de mesures dans l&apos;intervalle choisi.</translation>
    </message>
    <message>
        <source>There are no measurement in the selected interval.</source>
        <translation>Il n&apos;y a aucune mesure dans l&apos;intervalle choisi.</translation>
    </message>
    <message>
        <source>Communication failure</source>
        <translation>Échec de la communication</translation>
    </message>
    <message>
        <source>Initialization successful.
<byte value="xd"/>Please disconnect the probe.</source>
        <translation>Initialisation réussie.
<byte value="xd"/>Veuillez déconnecter la sonde.</translation>
    </message>
    <message>
        <source>Initialization failed.
<byte value="xd"/>Please try again.</source>
        <translation>L&apos;initialisation a échoué.
<byte value="xd"/>Veuillez réessayer.</translation>
    </message>
    <message>
        <source>The modem link cannot transfer the probe parameters. Choose the USB or the RS232 link in Communications.</source>
        <translation>La liaison modem ne peut pas transférer les paramètres de la sonde. Choisissez la liaison USB ou RS232 dans Communications.</translation>
    </message>
    <message>
        <source>The interrupted read cannot be resumed. Make a full read.</source>
        <translation>La lecture interrompue ne peut pas être reprise. Faites une lecture complète.</translation>
    </message>
    <message>
        <source>The probe holds fewer measurements than it announced for the interrupted read: its memory was erased.</source>
        <translation>La sonde contient moins de mesures qu&apos;elle n&apos;en annonçait pour la lecture interrompue : sa mémoire a été effacée.</translation>
    </message>
    <message>
        <source>The probe no longer holds the measurements already read where they were: its memory was erased.</source>
        <translation>La sonde ne contient plus les mesures déjà lues à leur place : sa mémoire a été effacée.</translation>
    </message>
    <message>
        <source>The probe sent fewer measurements than it announced.</source>
        <translation>La sonde a envoyé moins de mesures qu&apos;elle n&apos;en annonçait.</translation>
    </message>
    <message>
        <source>There is no interrupted read to resume.</source>
        <translation>Il n&apos;y a pas de lecture interrompue à reprendre.</translation>
    </message>
    <message>
        <source>The interrupted read was a read of the other memory.</source>
        <translation>La lecture interrompue était celle de l&apos;autre mémoire.</translation>
    </message>
    <message>
        <source>This is not the probe of the interrupted read (another probe number or another number of sensors).</source>
        <translation>Ce n&apos;est pas la sonde de la lecture interrompue (autre numéro de sonde ou autre nombre de capteurs).</translation>
    </message>
    <message>
        <source>The probe sent a measurement already read with other values: it is not the memory of the interrupted read.</source>
        <translation>La sonde a renvoyé une mesure déjà lue avec d&apos;autres valeurs : ce n&apos;est pas la mémoire de la lecture interrompue.</translation>
    </message>
</context>
<context>
    <name>kvo::ParameterLabels</name>
    <message>
        <source>&lt;Reserved&gt;</source>
        <translation>&lt;Réservé&gt;</translation>
    </message>
    <message>
        <source>Probe Number</source>
        <translation>Numéro de sonde</translation>
    </message>
    <message>
        <source>Probe Type</source>
        <translation>Type de sonde</translation>
    </message>
    <message>
        <source>Probe Configuration</source>
        <translation>Configuration de la sonde</translation>
    </message>
    <message>
        <source>Number of Sensors</source>
        <translation>Nombre de capteurs</translation>
    </message>
    <message>
        <source>Measurement Period (mn)</source>
        <translation>Période de mesure (mn)</translation>
    </message>
    <message>
        <source>Launch Date</source>
        <translation>Date de lancement</translation>
    </message>
    <message>
        <source>Launch Hour</source>
        <translation>Heure de lancement</translation>
    </message>
    <message>
        <source>Latest Maintenance</source>
        <translation>Dernière maintenance</translation>
    </message>
    <message>
        <source>Next Maintenance</source>
        <translation>Prochaine maintenance</translation>
    </message>
    <message>
        <source>Interval Between Maintenances (years)</source>
        <translation>Intervalle entre maintenances (années)</translation>
    </message>
    <message>
        <source>Minimum Battery Voltage (V)</source>
        <translation>Tension minimale batterie (V)</translation>
    </message>
    <message>
        <source>Heating Temperature (°C)</source>
        <translation>Température de chauffage (°C)</translation>
    </message>
    <message>
        <source>Heating Temperature (Raw)</source>
        <translation>Température de chauffage (brute)</translation>
    </message>
    <message>
        <source>Radon Threshold #1 (Bq/m3)</source>
        <translation>Seuil radon n°1 (Bq/m3)</translation>
    </message>
    <message>
        <source>Radon Threshold #2 (Bq/m3)</source>
        <translation>Seuil radon n°2 (Bq/m3)</translation>
    </message>
    <message>
        <source>Radon Threshold #3 (Bq/m3)</source>
        <translation>Seuil radon n°3 (Bq/m3)</translation>
    </message>
    <message>
        <source>Radon Threshold #1 (Raw)</source>
        <translation>Seuil radon n°1 (brut)</translation>
    </message>
    <message>
        <source>Radon Threshold #2 (Raw)</source>
        <translation>Seuil radon n°2 (brut)</translation>
    </message>
    <message>
        <source>Radon Threshold #3 (Raw)</source>
        <translation>Seuil radon n°3 (brut)</translation>
    </message>
    <message>
        <source>GSM Activation Time</source>
        <translation>Heure de mise en marche GSM</translation>
    </message>
    <message>
        <source>GSM Extinction Time</source>
        <translation>Heure d&apos;extinction GSM</translation>
    </message>
    <message>
        <source>Battery Coefficient</source>
        <translation>Coefficient batterie</translation>
    </message>
    <message>
        <source>FTP Escape character</source>
        <translation>Caractère d&apos;échappement FTP</translation>
    </message>
    <message>
        <source>GPRS Connexion APN</source>
        <translation>APN de connexion GPRS</translation>
    </message>
    <message>
        <source>GPRS Connexion Login</source>
        <translation>Identifiant de connexion GPRS</translation>
    </message>
    <message>
        <source>GPRS Connexion Password</source>
        <translation>Mot de passe de connexion GPRS</translation>
    </message>
    <message>
        <source>FTP IP Address</source>
        <translation>Adresse IP FTP</translation>
    </message>
    <message>
        <source>FTP Port Number</source>
        <translation>Numéro de port FTP</translation>
    </message>
    <message>
        <source>FTP Login</source>
        <translation>Identifiant FTP</translation>
    </message>
    <message>
        <source>FTP Password</source>
        <translation>Mot de passe FTP</translation>
    </message>
    <message>
        <source>SMTP IP Address</source>
        <translation>Adresse IP SMTP</translation>
    </message>
    <message>
        <source>SMTP Port Number</source>
        <translation>Numéro de port SMTP</translation>
    </message>
    <message>
        <source>SMTP Login</source>
        <translation>Identifiant SMTP</translation>
    </message>
    <message>
        <source>SMTP Password</source>
        <translation>Mot de passe SMTP</translation>
    </message>
    <message>
        <source>FTP Directory</source>
        <translation>Répertoire FTP</translation>
    </message>
    <message>
        <source>Recipient E-Mail address</source>
        <translation>Adresse e-mail du destinataire</translation>
    </message>
    <message>
        <source>SIM Card PIN Code</source>
        <translation>Code PIN de la carte SIM</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Sensor Number</source>
        <translation>Numéro de capteur</translation>
    </message>
    <message>
        <source>Sensor Type</source>
        <translation>Type de capteur</translation>
    </message>
    <message>
        <source>Sensor Configuration</source>
        <translation>Configuration du capteur</translation>
    </message>
    <message>
        <source>Bus Address</source>
        <translation>Adresse sur le bus</translation>
    </message>
    <message>
        <source>Radon Coefficient</source>
        <translation>Coefficient radon</translation>
    </message>
    <message>
        <source>Background Noise</source>
        <translation>Bruit de fond</translation>
    </message>
    <message>
        <source>Background Noise Calculation Time</source>
        <translation>Durée de calcul du bruit de fond</translation>
    </message>
    <message>
        <source>Pressure Offset (mBar)</source>
        <translation>Décalage de pression (mBar)</translation>
    </message>
    <message>
        <source>Pressure Coefficient A0</source>
        <translation>Coefficient pression A0</translation>
    </message>
    <message>
        <source>Pressure Coefficient A1</source>
        <translation>Coefficient pression A1</translation>
    </message>
    <message>
        <source>Pressure Coefficient A2</source>
        <translation>Coefficient pression A2</translation>
    </message>
    <message>
        <source>Pressure Coefficient A3</source>
        <translation>Coefficient pression A3</translation>
    </message>
    <message>
        <source>Pressure Coefficient B0</source>
        <translation>Coefficient pression B0</translation>
    </message>
    <message>
        <source>Pressure Coefficient B1</source>
        <translation>Coefficient pression B1</translation>
    </message>
    <message>
        <source>Pressure Coefficient B2</source>
        <translation>Coefficient pression B2</translation>
    </message>
    <message>
        <source>Pressure Coefficient B3</source>
        <translation>Coefficient pression B3</translation>
    </message>
    <message>
        <source>Pressure Coefficient C0</source>
        <translation>Coefficient pression C0</translation>
    </message>
    <message>
        <source>Pressure Coefficient C1</source>
        <translation>Coefficient pression C1</translation>
    </message>
    <message>
        <source>Pressure Coefficient C2</source>
        <translation>Coefficient pression C2</translation>
    </message>
    <message>
        <source>Pressure Coefficient C3</source>
        <translation>Coefficient pression C3</translation>
    </message>
    <message>
        <source>Pluviometer Coefficient</source>
        <translation>Coefficient pluviomètre</translation>
    </message>
    <message>
        <source>Temperature Coefficient</source>
        <translation>Coefficient température</translation>
    </message>
    <message>
        <source>Temperature Offset (°C)</source>
        <translation>Décalage de température (°C)</translation>
    </message>
    <message>
        <source>Humidity Coefficient Beta</source>
        <translation>Coefficient humidité Bêta</translation>
    </message>
    <message>
        <source>Humidity Coefficient Gamma</source>
        <translation>Coefficient humidité Gamma</translation>
    </message>
    <message>
        <source>Humidity Coefficient A0</source>
        <translation>Coefficient humidité A0</translation>
    </message>
    <message>
        <source>Humidity Coefficient B0</source>
        <translation>Coefficient humidité B0</translation>
    </message>
    <message>
        <source>Humidity Coefficient C0</source>
        <translation>Coefficient humidité C0</translation>
    </message>
    <message>
        <source>Humidity Coefficient A1</source>
        <translation>Coefficient humidité A1</translation>
    </message>
    <message>
        <source>Humidity Coefficient B1</source>
        <translation>Coefficient humidité B1</translation>
    </message>
    <message>
        <source>Sensor Soft Version</source>
        <translation>Version logicielle du capteur</translation>
    </message>
</context>
<context>
    <name>kvo::ParameterPage</name>
    <message>
        <source>Probe Number</source>
        <translation>Numéro de sonde</translation>
    </message>
    <message>
        <source> Probe </source>
        <translation> Sonde </translation>
    </message>
    <message>
        <source>Number Of Sensors</source>
        <translation>Nombre de capteurs</translation>
    </message>
    <message>
        <source>Probe Type</source>
        <translation>Type de sonde</translation>
    </message>
    <message>
        <source>Soft Version</source>
        <translation>Version logicielle</translation>
    </message>
    <message>
        <source> Maintenance </source>
        <translation> Maintenance </translation>
    </message>
    <message>
        <source>Latest Maintenance</source>
        <translation>Dernière maintenance</translation>
    </message>
    <message>
        <source>Interval (years)</source>
        <translation>Intervalle (années)</translation>
    </message>
    <message>
        <source>Next Maintenance</source>
        <translation>Prochaine maintenance</translation>
    </message>
    <message>
        <source> History </source>
        <translation> Historique </translation>
    </message>
    <message>
        <source>Launched On</source>
        <translation>Lancée le</translation>
    </message>
    <message>
        <source>Number of measurements</source>
        <translation>Nombre de mesures</translation>
    </message>
    <message>
        <source>Number of measurements (Optional memory)</source>
        <translation>Nombre de mesures (mémoire optionnelle)</translation>
    </message>
    <message>
        <source> Time parameters </source>
        <translation> Paramètres de temps </translation>
    </message>
    <message>
        <source>Measurement Period (mn)</source>
        <translation>Période de mesure (mn)</translation>
    </message>
    <message>
        <source> Battery Measurement </source>
        <translation> Mesure de la batterie </translation>
    </message>
    <message>
        <source>Minimum Battery Voltage (volts)</source>
        <translation>Tension minimale batterie (volts)</translation>
    </message>
    <message>
        <source>Battery Coefficient</source>
        <translation>Coefficient batterie</translation>
    </message>
    <message>
        <source> Temperature Monitoring</source>
        <translation> Surveillance de la température</translation>
    </message>
    <message>
        <source>Heating Temperature (°C)</source>
        <translation>Température de chauffage (°C)</translation>
    </message>
    <message>
        <source> Alarms </source>
        <translation> Alarmes </translation>
    </message>
    <message>
        <source>Radon Threshold 1</source>
        <translation>Seuil radon 1</translation>
    </message>
    <message>
        <source>Radon Threshold 2</source>
        <translation>Seuil radon 2</translation>
    </message>
    <message>
        <source>Radon Threshold 3</source>
        <translation>Seuil radon 3</translation>
    </message>
    <message>
        <source>Range : From 1 mn to 240 mn</source>
        <translation>Plage : de 1 mn à 240 mn</translation>
    </message>
    <message>
        <source> GPRS parameters </source>
        <translation> Paramètres GPRS </translation>
    </message>
    <message>
        <source> FTP parameters </source>
        <translation> Paramètres FTP </translation>
    </message>
    <message>
        <source> SMTP parameters </source>
        <translation> Paramètres SMTP </translation>
    </message>
    <message>
        <source>PIN Code</source>
        <translation>Code PIN</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>Adresse IP</translation>
    </message>
    <message>
        <source>Port Number</source>
        <translation>Numéro de port</translation>
    </message>
    <message>
        <source>Directory Name</source>
        <translation>Nom du répertoire</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Recipient Address</source>
        <translation>Adresse du destinataire</translation>
    </message>
    <message>
        <source> Connection </source>
        <translation> Connexion </translation>
    </message>
    <message>
        <source>Connect to FTP at </source>
        <translation>Connexion FTP à </translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Toutes les</translation>
    </message>
    <message>
        <source> Misc. </source>
        <translation> Divers </translation>
    </message>
    <message>
        <source>Escape char</source>
        <translation>Caractère d&apos;échappement</translation>
    </message>
    <message>
        <source>Character to be sent before an End of Line sequence (CR-LF)
Default is character #13 (CR)</source>
        <translation>Caractère envoyé avant une séquence de fin de ligne (CR-LF)
Par défaut, le caractère n°13 (CR)</translation>
    </message>
    <message>
        <source>Any personal comments can be saved into the probe memory.
Notice that it has no influence on the functioning of the probe.
Maximum 240 characters.</source>
        <translation>Tout commentaire personnel peut être enregistré dans la mémoire de la sonde.
Il n&apos;a aucune influence sur le fonctionnement de la sonde.
240 caractères au maximum.</translation>
    </message>
    <message>
        <source>Decimal Value</source>
        <translation>Valeur décimale</translation>
    </message>
    <message>
        <source>Sensor Number</source>
        <translation>Numéro de capteur</translation>
    </message>
    <message>
        <source>Bus Address</source>
        <translation>Adresse sur le bus</translation>
    </message>
    <message>
        <source>Sensor Type</source>
        <translation>Type de capteur</translation>
    </message>
    <message>
        <source> Background Noise </source>
        <translation> Bruit de fond </translation>
    </message>
    <message>
        <source>Background Noise</source>
        <translation>Bruit de fond</translation>
    </message>
    <message>
        <source>Background Noise Calculation Time</source>
        <translation>Durée de calcul du bruit de fond</translation>
    </message>
    <message>
        <source> Calculation </source>
        <translation> Calcul </translation>
    </message>
    <message>
        <source> Radon Coefficient </source>
        <translation> Coefficient radon </translation>
    </message>
    <message>
        <source>Coefficient = </source>
        <translation>Coefficient = </translation>
    </message>
    <message>
        <source> Calibration </source>
        <translation> Étalonnage </translation>
    </message>
    <message>
        <source>Offset (°C) = </source>
        <translation>Décalage (°C) = </translation>
    </message>
    <message>
        <source> RH Calculation </source>
        <translation> Calcul HR </translation>
    </message>
    <message>
        <source>Beta = </source>
        <translation>Bêta = </translation>
    </message>
    <message>
        <source>Gamma = </source>
        <translation>Gamma = </translation>
    </message>
    <message>
        <source> Pluviometer </source>
        <translation> Pluviomètre </translation>
    </message>
    <message>
        <source>Pressure Offset (mBar)</source>
        <translation>Décalage de pression (mBar)</translation>
    </message>
    <message>
        <source>Reserved</source>
        <translation>Réservé</translation>
    </message>
    <message>
        <source>Auto-Delete Memory</source>
        <translation>Effacement automatique de la mémoire</translation>
    </message>
    <message>
        <source>Remote Config via FTP</source>
        <translation>Configuration à distance par FTP</translation>
    </message>
    <message>
        <source>Auto Send Results via FTP</source>
        <translation>Envoi automatique des résultats par FTP</translation>
    </message>
    <message>
        <source>Heating</source>
        <translation>Chauffage</translation>
    </message>
    <message>
        <source>Pump</source>
        <translation>Pompe</translation>
    </message>
    <message>
        <source>Alarm Signal Type</source>
        <translation>Type de signal d&apos;alarme</translation>
    </message>
    <message>
        <source>Radon Alarm Radon #3</source>
        <translation>Alarme radon n°3</translation>
    </message>
    <message>
        <source>Radon Alarm Radon #2</source>
        <translation>Alarme radon n°2</translation>
    </message>
    <message>
        <source>Radon Alarm Radon #1</source>
        <translation>Alarme radon n°1</translation>
    </message>
    <message>
        <source>GPRS</source>
        <translation>GPRS</translation>
    </message>
    <message>
        <source>RS232 Port</source>
        <translation>Port RS232</translation>
    </message>
    <message>
        <source>USB Port</source>
        <translation>Port USB</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Clavier</translation>
    </message>
    <message>
        <source>LCD Backlight</source>
        <translation>Rétroéclairage LCD</translation>
    </message>
    <message>
        <source>LCD Screen</source>
        <translation>Écran LCD</translation>
    </message>
    <message>
        <source>Unit (0: Bq/m3 or 1: Bq/L)</source>
        <translation>Unité (0 : Bq/m3 ou 1 : Bq/L)</translation>
    </message>
    <message>
        <source>Humidity Compensation</source>
        <translation>Compensation d&apos;humidité</translation>
    </message>
    <message>
        <source>Shock Sensor</source>
        <translation>Capteur de chocs</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Humidité</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batterie</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Pression</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Température</translation>
    </message>
    <message>
        <source>Pluviometer</source>
        <translation>Pluviomètre</translation>
    </message>
    <message>
        <source>Radon Counter</source>
        <translation>Compteur radon</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Radon</source>
        <translation>Radon</translation>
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
        <source>(unknown)</source>
        <translation>(inconnue)</translation>
    </message>
</context>
<context>
    <name>kvo::ProbeSetup</name>
    <message>
        <source>The parameters did not come back from the probe.</source>
        <translation>Les paramètres ne sont pas revenus de la sonde.</translation>
    </message>
    <message>
        <source>Reading Parameters...</source>
        <translation>Lecture des paramètres...</translation>
    </message>
    <message>
        <source>Deleting Parameters...</source>
        <translation>Effacement des paramètres...</translation>
    </message>
    <message>
        <source>Sending Parameters...</source>
        <translation>Envoi des paramètres...</translation>
    </message>
    <message>
        <source>Checking Parameters...</source>
        <translation>Vérification des paramètres...</translation>
    </message>
    <message>
        <source>Deleting Data Memory... This operation can take up to 3 minutes. Please wait...</source>
        <translation>Effacement de la mémoire des données... Cette opération peut durer jusqu&apos;à 3 minutes. Veuillez patienter...</translation>
    </message>
    <message>
        <source>Starting Acquisition ...</source>
        <translation>Démarrage de l&apos;acquisition ...</translation>
    </message>
</context>
<context>
    <name>kvo::Reading</name>
    <message>
        <source>Processing Data... Please Wait !</source>
        <translation>Traitement des données... Veuillez patienter !</translation>
    </message>
    <message>
        <source>Reading Probe... Please Wait !</source>
        <translation>Lecture de la sonde... Veuillez patienter !</translation>
    </message>
    <message>
        <source>Aborting Operation... Please Wait !</source>
        <translation>Interruption de l&apos;opération... Veuillez patienter !</translation>
    </message>
</context>
<context>
    <name>kvo::TFormAbout</name>
    <message>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <source>KVO Supervisor</source>
        <translation>KVO Supervisor</translation>
    </message>
    <message>
        <source>Reads, shows and exports the measurements of QPX204 radon probes, and sets the probes up for their next campaign.</source>
        <translation>Lit, affiche et exporte les mesures des sondes radon QPX204, et prépare les sondes pour leur prochaine campagne.</translation>
    </message>
    <message>
        <source> Contact </source>
        <translation> Contact </translation>
    </message>
    <message>
        <source>Brisel instruments - support</source>
        <translation>Brisel instruments - assistance</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Version 1.2.6</source>
        <translation>Version 1.2.6</translation>
    </message>
    <message>
        <source>&amp;User Guide</source>
        <translation>&amp;Guide de l&apos;utilisateur</translation>
    </message>
</context>
<context>
    <name>kvo::TFormAdmin</name>
    <message>
        <source>Operator password</source>
        <translation>Mot de passe opérateur</translation>
    </message>
    <message>
        <source>Administrator password</source>
        <translation>Mot de passe administrateur</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Change passwords</source>
        <translation>Modifier les mots de passe</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>New password (1 to 16 characters)</source>
        <translation>Nouveau mot de passe (1 à 16 caractères)</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>A dated password carries the days up to %1 only.</source>
        <translation>Un mot de passe daté ne porte que les jours jusqu&apos;au %1.</translation>
    </message>
    <message>
        <source>Wrong Password !</source>
        <translation>Mot de passe incorrect !</translation>
    </message>
    <message>
        <source>The two new passwords differ.</source>
        <translation>Les deux nouveaux mots de passe diffèrent.</translation>
    </message>
    <message>
        <source>The administrator password has changed.</source>
        <translation>Le mot de passe administrateur a été modifié.</translation>
    </message>
    <message>
        <source>The operator password has changed.</source>
        <translation>Le mot de passe opérateur a été modifié.</translation>
    </message>
    <message>
        <source>A password has %1 to %2 characters.</source>
        <translation>Un mot de passe comporte de %1 à %2 caractères.</translation>
    </message>
    <message>
        <source>The password could not be stored in the user settings.</source>
        <translation>Le mot de passe n&apos;a pas pu être enregistré dans les réglages de l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>The maintenance access could not be written in the user settings.</source>
        <translation>L&apos;accès maintenance n&apos;a pas pu être enregistré dans les réglages de l&apos;utilisateur.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormCheck</name>
    <message>
        <source>Test functions</source>
        <translation>Fonctions de test</translation>
    </message>
    <message>
        <source>Check Sensors</source>
        <translation>Vérifier les capteurs</translation>
    </message>
    <message>
        <source>Check FTP</source>
        <translation>Vérifier le FTP</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source> Sensor Check </source>
        <translation> Vérification des capteurs </translation>
    </message>
    <message>
        <source>Before checking sensors :</source>
        <translation>Avant de vérifier les capteurs :</translation>
    </message>
    <message>
        <source>* Stop the probe</source>
        <translation>* Arrêtez la sonde</translation>
    </message>
    <message>
        <source>* Enter the number of sensors</source>
        <translation>* Saisissez le nombre de capteurs</translation>
    </message>
    <message>
        <source>Number of sensors</source>
        <translation>Nombre de capteurs</translation>
    </message>
    <message>
        <source>Result :</source>
        <translation>Résultat :</translation>
    </message>
    <message>
        <source> FTP Check </source>
        <translation> Vérification FTP </translation>
    </message>
    <message>
        <source>Before a FTP check :</source>
        <translation>Avant une vérification FTP :</translation>
    </message>
    <message>
        <source>* Uncheck bits 12 and 13 on</source>
        <translation>* Décochez les bits 12 et 13 de la</translation>
    </message>
    <message>
        <source>   master configuration.</source>
        <translation>   configuration du maître.</translation>
    </message>
    <message>
        <source>* Initialize the probe on a </source>
        <translation>* Initialisez la sonde sur une </translation>
    </message>
    <message>
        <source>   1 minute period.</source>
        <translation>   période de 1 minute.</translation>
    </message>
    <message>
        <source>* Wait for a few minutes.</source>
        <translation>* Attendez quelques minutes.</translation>
    </message>
    <message>
        <source>* Stop the probe.</source>
        <translation>* Arrêtez la sonde.</translation>
    </message>
    <message>
        <source>The serial port %1 cannot be opened (%2): the FTP check will not show what the probe prints. The sensor check works over USB.</source>
        <translation>Le port série %1 ne peut pas être ouvert (%2) : la vérification FTP n&apos;affichera pas ce que la sonde envoie. La vérification des capteurs fonctionne par USB.</translation>
    </message>
    <message>
        <source>Number of sensors: enter a whole number from 1 to %1 (the probe reports on its first %1 sensors).</source>
        <translation>Nombre de capteurs : saisissez un nombre entier de 1 à %1 (la sonde rend compte de ses %1 premiers capteurs).</translation>
    </message>
    <message>
        <source>The probe did not send its sensor report.</source>
        <translation>La sonde n&apos;a pas envoyé son rapport sur les capteurs.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormClock</name>
    <message>
        <source>Probe Clock</source>
        <translation>Horloge de la sonde</translation>
    </message>
    <message>
        <source>dd/mm/yy</source>
        <translation>jj/mm/aa</translation>
    </message>
    <message>
        <source>hh:nn</source>
        <translation>hh:mn</translation>
    </message>
    <message>
        <source>Use System Clock</source>
        <translation>Utiliser l&apos;horloge du système</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source> System Clock </source>
        <translation> Horloge du système </translation>
    </message>
    <message>
        <source> Probe Clock </source>
        <translation> Horloge de la sonde </translation>
    </message>
    <message>
        <source>Connexion Failed !</source>
        <translation>Échec de la connexion !</translation>
    </message>
    <message>
        <source>The probe&apos;s parameters could not be read completely: the window shows parameters that may not be this probe&apos;s. Check them before you initialize.</source>
        <translation>Les paramètres de la sonde n&apos;ont pas pu être lus entièrement : la fenêtre affiche des paramètres qui ne sont peut-être pas ceux de cette sonde. Vérifiez-les avant d&apos;initialiser.</translation>
    </message>
    <message>
        <source>The probe&apos;s clock could not be read: set it with Modify.</source>
        <translation>L&apos;horloge de la sonde n&apos;a pas pu être lue : réglez-la avec Modifier.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormCommunication</name>
    <message>
        <source>Communications</source>
        <translation>Communications</translation>
    </message>
    <message>
        <source> Communication Type </source>
        <translation> Type de communication </translation>
    </message>
    <message>
        <source>  Direct Serial Port Connexion</source>
        <translation>  Connexion directe par port série</translation>
    </message>
    <message>
        <source>  Modem</source>
        <translation>  Modem</translation>
    </message>
    <message>
        <source>  USB</source>
        <translation>  USB</translation>
    </message>
    <message>
        <source> Serial Port Properties </source>
        <translation> Propriétés du port série </translation>
    </message>
    <message>
        <source>Port Number</source>
        <translation>Numéro de port</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>Débit (bauds)</translation>
    </message>
    <message>
        <source> Modem Properties </source>
        <translation> Propriétés du modem </translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>kvo::TFormConfig</name>
    <message>
        <source>%1: sent &quot;%2&quot;, read back &quot;%3&quot;</source>
        <translation>%1 : envoyé « %2 », relu « %3 »</translation>
    </message>
    <message>
        <source>Probe Parameters</source>
        <translation>Paramètres de la sonde</translation>
    </message>
    <message>
        <source> Master </source>
        <translation> Maître </translation>
    </message>
    <message>
        <source> Sensor %1 </source>
        <translation> Capteur %1 </translation>
    </message>
    <message>
        <source>Choose a page in the list.</source>
        <translation>Choisissez une page dans la liste.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Charger un fichier</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Enregistrer le fichier</translation>
    </message>
    <message>
        <source>Read Probe</source>
        <translation>Lire la sonde</translation>
    </message>
    <message>
        <source>Write Probe</source>
        <translation>Écrire dans la sonde</translation>
    </message>
    <message>
        <source>Initialize</source>
        <translation>Initialiser</translation>
    </message>
    <message>
        <source>Probe Initialization</source>
        <translation>Initialisation de la sonde</translation>
    </message>
    <message>
        <source>Connexion Failed !</source>
        <translation>Échec de la connexion !</translation>
    </message>
    <message>
        <source>Communication failure</source>
        <translation>Échec de la communication</translation>
    </message>
    <message>
        <source>KVO Parameter File (*.par)</source>
        <translation>Fichier de paramètres KVO (*.par)</translation>
    </message>
    <message>
        <source>The selected period is : </source>
        <translation>La période choisie est : </translation>
    </message>
    <message>
        <source> mn</source>
        <translation> mn</translation>
    </message>
    <message>
        <source>All data will be erased from the probe. Continue ?</source>
        <translation>Toutes les données de la sonde seront effacées. Continuer ?</translation>
    </message>
    <message>
        <source>Initialization failed.</source>
        <translation>L&apos;initialisation a échoué.</translation>
    </message>
    <message>
        <source>Please try again.</source>
        <translation>Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Initialization successful.</source>
        <translation>Initialisation réussie.</translation>
    </message>
    <message>
        <source>Please disconnect the probe.</source>
        <translation>Veuillez déconnecter la sonde.</translation>
    </message>
    <message>
        <source>Correct it before you write the parameters: nothing was sent to the probe.</source>
        <translation>Corrigez-le avant d&apos;écrire les paramètres : rien n&apos;a été envoyé à la sonde.</translation>
    </message>
    <message>
        <source>Correct it before you save the parameters: nothing was saved.</source>
        <translation>Corrigez-le avant d&apos;enregistrer les paramètres : rien n&apos;a été enregistré.</translation>
    </message>
    <message>
        <source>Correct it before you initialize the probe: nothing was sent to the probe.</source>
        <translation>Corrigez-le avant d&apos;initialiser la sonde : rien n&apos;a été envoyé à la sonde.</translation>
    </message>
    <message>
        <source>Parameters read from the probe</source>
        <translation>Paramètres lus dans la sonde</translation>
    </message>
    <message>
        <source>Parameters written to the probe</source>
        <translation>Paramètres écrits dans la sonde</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Enregistré : %1</translation>
    </message>
    <message>
        <source>Loaded %1</source>
        <translation>Chargé : %1</translation>
    </message>
</context>
<context>
    <name>kvo::TFormConversion</name>
    <message>
        <source>Conversion</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source> List of Files </source>
        <translation> Liste des fichiers </translation>
    </message>
    <message>
        <source>Add a file to be converted</source>
        <translation>Ajouter un fichier à convertir</translation>
    </message>
    <message>
        <source> Destination </source>
        <translation> Destination </translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Choisir un répertoire</translation>
    </message>
    <message>
        <source>Generate a Text File (Raw values)</source>
        <translation>Créer un fichier texte (valeurs brutes)</translation>
    </message>
    <message>
        <source>Generate an Excel File (Calculated values)</source>
        <translation>Créer un fichier Excel (valeurs calculées)</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>KVO File (*.kvo);;Hyperterminal Capture (*.txt)</source>
        <translation>Fichier KVO (*.kvo);;Capture Hyperterminal (*.txt)</translation>
    </message>
    <message>
        <source>Conversion complete</source>
        <translation>Conversion terminée</translation>
    </message>
    <message>
        <source>Generate an Excel Workbook (Calculated values)</source>
        <translation>Générer un classeur Excel (valeurs calculées)</translation>
    </message>
    <message>
        <source>Generate a CSV File for Analysis Tools (Calculated values)</source>
        <translation>Générer un fichier CSV pour les outils d&apos;analyse (valeurs calculées)</translation>
    </message>
    <message>
        <source>UTF-8, commas, &quot;.&quot; decimals and ISO 8601 times: what pandas and R read without options</source>
        <translation>UTF-8, virgules, décimales avec « . » et heures ISO 8601 : ce que pandas et R lisent sans option</translation>
    </message>
</context>
<context>
    <name>kvo::TFormDir</name>
    <message>
        <source>Default directory</source>
        <translation>Répertoire par défaut</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>kvo::TFormDisplay</name>
    <message>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Window #1</source>
        <translation>Fenêtre n°1</translation>
    </message>
    <message>
        <source>Window #2</source>
        <translation>Fenêtre n°2</translation>
    </message>
    <message>
        <source>Window #3</source>
        <translation>Fenêtre n°3</translation>
    </message>
    <message>
        <source>Sensor Control Data</source>
        <translation>Données de contrôle des capteurs</translation>
    </message>
    <message>
        <source>Master Control Data</source>
        <translation>Données de contrôle du maître</translation>
    </message>
    <message>
        <source>Sensor #1</source>
        <translation>Capteur n°1</translation>
    </message>
    <message>
        <source>Sensor #2</source>
        <translation>Capteur n°2</translation>
    </message>
    <message>
        <source>Sensor #3</source>
        <translation>Capteur n°3</translation>
    </message>
    <message>
        <source>Sensor #4</source>
        <translation>Capteur n°4</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Maître</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Lissage</translation>
    </message>
    <message>
        <source>Number of summed data</source>
        <translation>Nombre de données sommées</translation>
    </message>
    <message>
        <source>Peak Filter</source>
        <translation>Filtre de pics</translation>
    </message>
    <message>
        <source> Chart Legend </source>
        <translation> Légende des courbes </translation>
    </message>
    <message>
        <source> Range </source>
        <translation> Plage </translation>
    </message>
    <message>
        <source>Display All Data</source>
        <translation>Afficher toutes les données</translation>
    </message>
    <message>
        <source>Display Selection</source>
        <translation>Afficher la sélection</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Du</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Au</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>kvo::TFormEchelle</name>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
    <message>
        <source> Vertical Scale </source>
        <translation> Échelle verticale </translation>
    </message>
    <message>
        <source> Horizontal Scale </source>
        <translation> Échelle horizontale </translation>
    </message>
</context>
<context>
    <name>kvo::TFormInterval</name>
    <message>
        <source>Interval Read...</source>
        <translation>Lecture d&apos;un intervalle...</translation>
    </message>
    <message>
        <source>Interval Read</source>
        <translation>Lecture d&apos;un intervalle</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The probe was launched on </source>
        <translation>La sonde a été lancée le </translation>
    </message>
    <message>
        <source>Number of measurements : </source>
        <translation>Nombre de mesures : </translation>
    </message>
    <message>
        <source>Read measurements from </source>
        <translation>Lire les mesures du </translation>
    </message>
    <message>
        <source>to</source>
        <translation>au</translation>
    </message>
</context>
<context>
    <name>kvo::TFormMain</name>
    <message>
        <source>KVO Supervisor</source>
        <translation>KVO Supervisor</translation>
    </message>
    <message>
        <source>QPX204 radon probes: read, view, export</source>
        <translation>Sondes radon QPX204 : lecture, affichage, export</translation>
    </message>
    <message>
        <source>  &amp;File  </source>
        <translation>  &amp;Fichier  </translation>
    </message>
    <message>
        <source>&amp;Default Directory</source>
        <translation>&amp;Répertoire par défaut</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Langue</translation>
    </message>
    <message>
        <source>&amp;English</source>
        <translation>&amp;English</translation>
    </message>
    <message>
        <source>&amp;Francais</source>
        <translation>&amp;Français</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Enregistrer &amp;sous</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importer</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>Im&amp;primer</translation>
    </message>
    <message>
        <source>&amp;Screenshot</source>
        <translation>&amp;Capture d&apos;écran</translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation>Fusio&amp;nner</translation>
    </message>
    <message>
        <source>Co&amp;nversion</source>
        <translation>Con&amp;version</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source> &amp;Probe </source>
        <translation> &amp;Sonde </translation>
    </message>
    <message>
        <source>&amp;Read All Data</source>
        <translation>&amp;Lire toutes les données</translation>
    </message>
    <message>
        <source>Read &amp;Interval</source>
        <translation>Lire un &amp;intervalle</translation>
    </message>
    <message>
        <source>I&amp;nitialization</source>
        <translation>I&amp;nitialisation</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Configuration</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <source>Co&amp;mmunications</source>
        <translation>Co&amp;mmunications</translation>
    </message>
    <message>
        <source>  &amp;Memory  </source>
        <translation>  &amp;Mémoire  </translation>
    </message>
    <message>
        <source> &amp;Display </source>
        <translation> &amp;Affichage </translation>
    </message>
    <message>
        <source> P&amp;arameters </source>
        <translation> &amp;Paramètres </translation>
    </message>
    <message>
        <source> Main&amp;tenance </source>
        <translation> Mainte&amp;nance </translation>
    </message>
    <message>
        <source>   &amp;?   </source>
        <translation>   &amp;?   </translation>
    </message>
    <message>
        <source>(demo)</source>
        <translation>(démo)</translation>
    </message>
    <message>
        <source> (demo)</source>
        <translation> (démo)</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Capture d&apos;écran</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>Fichier invalide</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>KVO File (*.kvo)</source>
        <translation>Fichier KVO (*.kvo)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Connexion Failed !</source>
        <translation>Échec de la connexion !</translation>
    </message>
    <message>
        <source>Memory Reader Detected. Cannot Proceed.</source>
        <translation>Lecteur de mémoire détecté. Impossible de continuer.</translation>
    </message>
    <message>
        <source>Not enough measurements !</source>
        <translation>Pas assez de mesures !</translation>
    </message>
    <message>
        <source>The probe memory is empty !</source>
        <translation>La mémoire de la sonde est vide !</translation>
    </message>
    <message>
        <source>Fichier invalide</source>
        <translation>Fichier invalide</translation>
    </message>
    <message>
        <source>The data read are damaged: fewer than half of the measurements could be kept. Nothing was changed; read the probe again.</source>
        <translation>Les données lues sont endommagées : moins de la moitié des mesures a pu être conservée. Rien n&apos;a été modifié ; relisez la sonde.</translation>
    </message>
    <message>
        <source>Not enough measurements in the selected interval.</source>
        <translation>Pas assez de mesures dans l&apos;intervalle choisi.</translation>
    </message>
    <message>
        <source>There are no measurement in the selected interval.</source>
        <translation>Il n&apos;y a aucune mesure dans l&apos;intervalle choisi.</translation>
    </message>
    <message>
        <source>Not every measurement announced by the probe could be kept.</source>
        <translation>Les mesures annoncées par la sonde n&apos;ont pas toutes pu être conservées.</translation>
    </message>
    <message>
        <source>Communication failure</source>
        <translation>Échec de la communication</translation>
    </message>
    <message>
        <source>The probe has been stopped.</source>
        <translation>La sonde a été arrêtée.</translation>
    </message>
    <message>
        <source>Current data have not been saved ! Save before exit ?</source>
        <translation>Les données actuelles n&apos;ont pas été enregistrées ! Enregistrer avant de quitter ?</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Connecting to the probe (%1)...</source>
        <translation>Connexion à la sonde (%1)...</translation>
    </message>
    <message>
        <source>&amp;Report...</source>
        <translation>R&amp;apport...</translation>
    </message>
    <message>
        <source>The last read stopped after %1 of %2 measurements. Resume it?</source>
        <translation>La dernière lecture s&apos;est arrêtée après %1 mesures sur %2. La reprendre ?</translation>
    </message>
    <message>
        <source>The %1 measurements received are kept: the next Read All Data can resume the read.</source>
        <translation>Les %1 mesures reçues sont conservées : « Lire toutes les données » pourra reprendre la lecture.</translation>
    </message>
    <message>
        <source>The file ends in the middle of its last measurement: that measurement was left out.</source>
        <translation>Le fichier se termine au milieu de sa dernière mesure : cette mesure a été laissée de côté.</translation>
    </message>
    <message>
        <source>Maintenance access granted</source>
        <translation>Accès maintenance accordé</translation>
    </message>
    <message>
        <source>The folder the file dialogs start in</source>
        <translation>Le dossier où s&apos;ouvrent les fenêtres de fichiers</translation>
    </message>
    <message>
        <source>Restarts the program in English</source>
        <translation>Redémarre le programme en anglais</translation>
    </message>
    <message>
        <source>Restarts the program in French</source>
        <translation>Redémarre le programme en français</translation>
    </message>
    <message>
        <source>Opens a data file (.kvo)</source>
        <translation>Ouvre un fichier de données (.kvo)</translation>
    </message>
    <message>
        <source>Closes the data on display</source>
        <translation>Ferme les données affichées</translation>
    </message>
    <message>
        <source>Saves the data on display as a data file</source>
        <translation>Enregistre les données affichées dans un fichier de données</translation>
    </message>
    <message>
        <source>Recen&amp;t Files</source>
        <translation>Fichiers réc&amp;ents</translation>
    </message>
    <message>
        <source>The last data files opened or saved</source>
        <translation>Les derniers fichiers de données ouverts ou enregistrés</translation>
    </message>
    <message>
        <source>Opens a data file that has no END line, as it is</source>
        <translation>Ouvre tel quel un fichier de données sans ligne END</translation>
    </message>
    <message>
        <source>Prints the charts on display</source>
        <translation>Imprime les graphiques affichés</translation>
    </message>
    <message>
        <source>Saves a picture of the charts (BMP or PNG)</source>
        <translation>Enregistre une image des graphiques (BMP ou PNG)</translation>
    </message>
    <message>
        <source>The campaign report: means, maxima and the reference level, as PDF</source>
        <translation>Le rapport de campagne : moyennes, maxima et niveau de référence, en PDF</translation>
    </message>
    <message>
        <source>Joins data files of the same probe into one</source>
        <translation>Réunit des fichiers de données d&apos;une même sonde en un seul</translation>
    </message>
    <message>
        <source>Exports data files as text, calculated values, workbook or CSV</source>
        <translation>Exporte des fichiers de données en texte, valeurs calculées, classeur ou CSV</translation>
    </message>
    <message>
        <source>Ends the program</source>
        <translation>Termine le programme</translation>
    </message>
    <message>
        <source>Reads the whole memory of the probe</source>
        <translation>Lit toute la mémoire de la sonde</translation>
    </message>
    <message>
        <source>Reads the measurements of a range of days</source>
        <translation>Lit les mesures d&apos;une plage de jours</translation>
    </message>
    <message>
        <source>Sets the clock and the parameters of the probe and erases its memory</source>
        <translation>Règle l&apos;horloge et les paramètres de la sonde et efface sa mémoire</translation>
    </message>
    <message>
        <source>Reads, changes and writes the parameters of the probe</source>
        <translation>Lit, modifie et écrit les paramètres de la sonde</translation>
    </message>
    <message>
        <source>Checks the sensors and the serial line</source>
        <translation>Vérifie les capteurs et la liaison série</translation>
    </message>
    <message>
        <source>Stops the measurements of the probe</source>
        <translation>Arrête les mesures de la sonde</translation>
    </message>
    <message>
        <source>USB, serial port or modem</source>
        <translation>USB, port série ou modem</translation>
    </message>
    <message>
        <source>Reads the whole external memory of the probe</source>
        <translation>Lit toute la mémoire externe de la sonde</translation>
    </message>
    <message>
        <source>Reads a range of days of the external memory</source>
        <translation>Lit une plage de jours de la mémoire externe</translation>
    </message>
    <message>
        <source>Chooses the charts and the range to show</source>
        <translation>Choisit les graphiques et la plage à afficher</translation>
    </message>
    <message>
        <source>The parameters of the probe that made the data on display</source>
        <translation>Les paramètres de la sonde qui a fait les données affichées</translation>
    </message>
    <message>
        <source>Maintenance access, with its password</source>
        <translation>L&apos;accès maintenance, avec son mot de passe</translation>
    </message>
    <message>
        <source>About the program; F1 opens the user guide</source>
        <translation>À propos du programme ; F1 ouvre le guide de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>%1 is no longer there: it was removed from the recent files.</source>
        <translation>%1 n&apos;existe plus : il a été retiré des fichiers récents.</translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.png);;Bitmap Image File (*.bmp);;PNG Image (*.png)</source>
        <translation>Images (*.bmp *.png);;Image bitmap (*.bmp);;Image PNG (*.png)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Enregistré : %1</translation>
    </message>
    <message>
        <source>Opened %1: %2 measurements</source>
        <translation>Ouvert : %1, %2 mesures</translation>
    </message>
    <message>
        <source>%1 measurements read from the probe</source>
        <translation>%1 mesures lues dans la sonde</translation>
    </message>
</context>
<context>
    <name>kvo::TFormMerge</name>
    <message>
        <source>Merge</source>
        <translation>Fusion</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source> List of Files </source>
        <translation> Liste des fichiers </translation>
    </message>
    <message>
        <source>Add files to be merged</source>
        <translation>Ajouter des fichiers à fusionner</translation>
    </message>
    <message>
        <source> Destination </source>
        <translation> Destination </translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Choisir un répertoire</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>KVO File (*.kvo);;Hyperterminal Capture (*.txt)</source>
        <translation>Fichier KVO (*.kvo);;Capture Hyperterminal (*.txt)</translation>
    </message>
    <message>
        <source>File </source>
        <translation>Le fichier </translation>
    </message>
    <message>
        <source> is invalid</source>
        <translation> est invalide</translation>
    </message>
    <message>
        <source>Destination file already exists. Replace file ?</source>
        <translation>Le fichier de destination existe déjà. Le remplacer ?</translation>
    </message>
    <message>
        <source>Merge complete</source>
        <translation>Fusion terminée</translation>
    </message>
</context>
<context>
    <name>kvo::TFormPassword</name>
    <message>
        <source>Enter your Password</source>
        <translation>Entrez votre mot de passe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Wrong Password !</source>
        <translation>Mot de passe incorrect !</translation>
    </message>
    <message>
        <source>Too many wrong passwords: please wait %1 seconds.</source>
        <translation>Trop de mots de passe incorrects : veuillez patienter %1 secondes.</translation>
    </message>
</context>
<context>
    <name>kvo::TFormPrint</name>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Enter a title or any comment :</source>
        <translation>Saisissez un titre ou un commentaire :</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>kvo::TFormRead</name>
    <message>
        <source>Reading Probe...</source>
        <translation>Lecture de la sonde...</translation>
    </message>
    <message>
        <source>Reading Probe... Please Wait !</source>
        <translation>Lecture de la sonde... Veuillez patienter !</translation>
    </message>
    <message>
        <source>Time Remaining :</source>
        <translation>Temps restant :</translation>
    </message>
    <message>
        <source>0 s</source>
        <translation>0 s</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Next maintenance : </source>
        <translation>Prochaine maintenance : </translation>
    </message>
    <message>
        <source>Number of measures :</source>
        <translation>Nombre de mesures :</translation>
    </message>
    <message>
        <source>Total :</source>
        <translation>Total :</translation>
    </message>
    <message>
        <source>Read :</source>
        <translation>Lues :</translation>
    </message>
    <message>
        <source>Aborting Operation... Please Wait !</source>
        <translation>Interruption de l&apos;opération... Veuillez patienter !</translation>
    </message>
</context>
<context>
    <name>kvo::TFormReport</name>
    <message>
        <source>Radon measurement report</source>
        <translation>Rapport de mesure du radon</translation>
    </message>
    <message>
        <source>Probe %1</source>
        <translation>Sonde %1</translation>
    </message>
    <message>
        <source>From %1 to %2: %3 measurements every %4 min</source>
        <translation>Du %1 au %2 : %3 mesures toutes les %4 min</translation>
    </message>
    <message>
        <source>Reference level: %1 Bq/m3</source>
        <translation>Niveau de référence : %1 Bq/m3</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Capteur</translation>
    </message>
    <message>
        <source>Mean ± U (Bq/m3)</source>
        <translation>Moyenne ± U (Bq/m3)</translation>
    </message>
    <message>
        <source>Max. (Bq/m3)</source>
        <translation>Max. (Bq/m3)</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Le</translation>
    </message>
    <message>
        <source>Above ref.</source>
        <translation>Au-dessus réf.</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>below the reference level</source>
        <translation>sous la référence</translation>
    </message>
    <message>
        <source>above the reference level</source>
        <translation>au-dessus de la référence</translation>
    </message>
    <message>
        <source>cannot decide</source>
        <translation>indécidable</translation>
    </message>
    <message>
        <source>no radon counter</source>
        <translation>pas de compteur radon</translation>
    </message>
    <message>
        <source>Pressure (mBar)</source>
        <translation>Pression (mBar)</translation>
    </message>
    <message>
        <source>U: counting statistics only, k = 2.</source>
        <translation>U : statistique de comptage seule, k = 2.</translation>
    </message>
    <message>
        <source>Sensor %1: %2 measurements with a count of 0 (or missing), kept in the mean.</source>
        <translation>Capteur %1 : %2 mesures de comptage nul (ou manquant), gardées dans la moyenne.</translation>
    </message>
    <message>
        <source>Daily mean radon concentration (Bq/m3)</source>
        <translation>Concentration moyenne journalière en radon (Bq/m3)</translation>
    </message>
    <message>
        <source>Reference %1 Bq/m3</source>
        <translation>Référence %1 Bq/m3</translation>
    </message>
    <message>
        <source>Campaign report</source>
        <translation>Rapport de campagne</translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation>Enregistrer en PDF...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>From (00:00)</source>
        <translation>Du (00:00)</translation>
    </message>
    <message>
        <source>To (end of the day)</source>
        <translation>Au (fin de journée)</translation>
    </message>
    <message>
        <source>Reference level</source>
        <translation>Niveau de référence</translation>
    </message>
    <message>
        <source>Save the report</source>
        <translation>Enregistrer le rapport</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Document PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Temperature (°C)</source>
        <translation>Température (°C)</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>pas de données</translation>
    </message>
    <message>
        <source>no verdict</source>
        <translation>pas de verdict</translation>
    </message>
    <message>
        <source>&amp;Fit Width</source>
        <translation>&amp;Ajuster à la largeur</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom a&amp;vant</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom a&amp;rrière</translation>
    </message>
</context>
<context>
    <name>kvo::TFormSerialMonitor</name>
    <message>
        <source>RS232 Communications</source>
        <translation>Communications RS232</translation>
    </message>
</context>
<context>
    <name>kvo::TFormUSBIO</name>
    <message>
        <source>USB test panel</source>
        <translation>Panneau de test USB</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Périphérique</translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation>Descripteur</translation>
    </message>
    <message>
        <source>Class or Vendor Request</source>
        <translation>Requête de classe ou de fabricant</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Clear Error</source>
        <translation>Effacer l&apos;erreur</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Clear Output</source>
        <translation>Effacer la sortie</translation>
    </message>
    <message>
        <source>Number of Devices : </source>
        <translation>Nombre de périphériques : </translation>
    </message>
    <message>
        <source>Enumerate</source>
        <translation>Énumérer</translation>
    </message>
    <message>
        <source>Device Number</source>
        <translation>Numéro de périphérique</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Get String Descriptor</source>
        <translation>Lire le descripteur de chaîne</translation>
    </message>
    <message>
        <source>String Index</source>
        <translation>Index de chaîne</translation>
    </message>
    <message>
        <source>Get Device Descriptor</source>
        <translation>Lire le descripteur du périphérique</translation>
    </message>
    <message>
        <source>Get Descriptor</source>
        <translation>Lire le descripteur</translation>
    </message>
    <message>
        <source>Desc Type</source>
        <translation>Type desc.</translation>
    </message>
    <message>
        <source>Desc Index</source>
        <translation>Index desc.</translation>
    </message>
    <message>
        <source>Desc Size</source>
        <translation>Taille desc.</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Sens</translation>
    </message>
    <message>
        <source>Host to Device</source>
        <translation>Hôte vers périphérique</translation>
    </message>
    <message>
        <source>Device to Host</source>
        <translation>Périphérique vers hôte</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Classe</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <source>Recipient</source>
        <translation>Destinataire</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>Point de terminaison</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Requête</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Buffer Size</source>
        <translation>Taille du tampon</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Tampon</translation>
    </message>
    <message>
        <source>Send Request</source>
        <translation>Envoyer la requête</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Read Version</source>
        <translation>Lire la version</translation>
    </message>
    <message>
        <source>Read N Meas</source>
        <translation>Lire N mesures</translation>
    </message>
    <message>
        <source>Read Header</source>
        <translation>Lire l&apos;en-tête</translation>
    </message>
    <message>
        <source>Read Meas</source>
        <translation>Lire les mesures</translation>
    </message>
    <message>
        <source>dd/mm/yy</source>
        <translation>jj/mm/aa</translation>
    </message>
    <message>
        <source>hh:nn</source>
        <translation>hh:mn</translation>
    </message>
    <message>
        <source>Read Clock</source>
        <translation>Lire l&apos;horloge</translation>
    </message>
    <message>
        <source>Set Clock</source>
        <translation>Régler l&apos;horloge</translation>
    </message>
    <message>
        <source>Number of Devices : %1</source>
        <translation>Nombre de périphériques : %1</translation>
    </message>
    <message>
        <source>(cannot be opened)</source>
        <translation>(ne peut pas être ouvert)</translation>
    </message>
    <message>
        <source>(no product string)</source>
        <translation>(pas de nom de produit)</translation>
    </message>
    <message>
        <source>Device %1 : %2</source>
        <translation>Périphérique %1 : %2</translation>
    </message>
    <message>
        <source>Device %1 open</source>
        <translation>Périphérique %1 ouvert</translation>
    </message>
    <message>
        <source>Device closed</source>
        <translation>Périphérique fermé</translation>
    </message>
    <message>
        <source>String descriptor %1 : %2</source>
        <translation>Descripteur de chaîne %1 : %2</translation>
    </message>
    <message>
        <source>Device descriptor :</source>
        <translation>Descripteur du périphérique :</translation>
    </message>
    <message>
        <source>Descriptor type %1 index %2 :</source>
        <translation>Descripteur de type %1, index %2 :</translation>
    </message>
    <message>
        <source>%1: a number from 0 to %2 (decimal, or hexadecimal after 0x)</source>
        <translation>%1 : un nombre de 0 à %2 (décimal, ou hexadécimal après 0x)</translation>
    </message>
    <message>
        <source>Buffer: %1</source>
        <translation>Tampon : %1</translation>
    </message>
    <message>
        <source>Vendor in request</source>
        <translation>Requête fabricant entrante</translation>
    </message>
    <message>
        <source>Vendor out request 0x%1: %2 bytes sent</source>
        <translation>Requête fabricant sortante 0x%1 : %2 octets envoyés</translation>
    </message>
    <message>
        <source>Connexion Failed !</source>
        <translation>Échec de la connexion !</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&apos;%1 %2&apos; is not a valid date and time (dd/mm/yy hh:nn)</source>
        <translation>« %1 %2 » n&apos;est pas une date et une heure valides (jj/mm/aa hh:mn)</translation>
    </message>
    <message>
        <source>Clock set to %1 %2</source>
        <translation>Horloge réglée au %1 %2</translation>
    </message>
    <message>
        <source>Version PIC : </source>
        <translation>Version PIC : </translation>
    </message>
    <message>
        <source>N = %1</source>
        <translation>N = %1</translation>
    </message>
    <message>
        <source>The parameter block could not be read</source>
        <translation>Le bloc de paramètres n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>Not enough measurements ! (N = %1)</source>
        <translation>Pas assez de mesures ! (N = %1)</translation>
    </message>
    <message>
        <source>The memory read did not start</source>
        <translation>La lecture de la mémoire n&apos;a pas démarré</translation>
    </message>
    <message>
        <source>Bytes received : %1</source>
        <translation>Octets reçus : %1</translation>
    </message>
    <message>
        <source>Memory read: %1 records into %2</source>
        <translation>Mémoire lue : %1 enregistrements dans %2</translation>
    </message>
    <message>
        <source>Converted into %1</source>
        <translation>Converti en %1</translation>
    </message>
    <message>
        <source>The measurement count could not be read</source>
        <translation>Le nombre de mesures n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>The probe memory is empty ! (N = %1)</source>
        <translation>La mémoire de la sonde est vide ! (N = %1)</translation>
    </message>
    <message>
        <source>Cancel Read</source>
        <translation>Annuler la lecture</translation>
    </message>
    <message>
        <source>Memory read cancelled</source>
        <translation>Lecture de la mémoire annulée</translation>
    </message>
</context>
</TS>
