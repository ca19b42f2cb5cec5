# The texts the user sees, written out here independently of the program's own table, so that a changed
# or mistyped text in the program shows up as a difference. Line breaks are written \n, as the UI driver
# reports them. (Sourced by lib.sh.)

CAPTION='Zarlo Setup v1.0'
ADDON_CAPTION='Zarlo Add-On Setup'
PRODUCT='Zarlo'

BACK='< Back'
NEXT='Next >'
CANCEL='Cancel'
SKIP='Skip'
YES='Yes'
NO='No'
FINISH='Finish'
REPAIR='Repair'
EXIT='Exit'

INSTALL_QUESTION='Do you wish to install Zarlo onto your PC?'
ALREADY_INSTALLED="This software is already installed on your PC.\n\nDo you want to re-install it thus repairing any existing file damage? If not then simply exit."
UNINSTALL_QUESTION="This is the un-install procedure for Zarlo.\n\nAre you sure that you want to remove this software from your PC? If you wish to repair this installation then please use the original Setup program."
NOT_INSTALLED='Zarlo is not currently installed on your PC, the process will therefore be aborted.'

LICENCE_TITLE='End User Licence Agreement'
LICENCE_REFUSED='You have not agreed to the End User Licence Agreement, installation will now be aborted.'
DECLINE='I Do Not Accept'
ACCEPT='I Accept'

LOCATION_TITLE='Installation Location'
LOCATION_BODY="Displayed below is the location on your PC where Zarlo will be installed.\n\nClick on 'Next' to copy the files to your PC."
CREATE_FOLDER_QUESTION='This folder does not currently exist, do you want to create one?'

START_MENU_TITLE='Start Menu'
START_MENU_BODY='Where do you wish to create a program group in your Start Menu so that you can easily access each component of this software?'
ICONS_LABEL='Location of Icons'
MAKER_GROUP_LABEL='All Programs\Vantrel\Zarlo'
PRODUCT_GROUP_LABEL='All Programs\Zarlo'
DESKTOP_ICONS_LABEL='Add program icons to the desktop'

INSTALL_DONE='The installation has completed successfully.'
UNINSTALL_DONE='Zarlo has been successfully un-installed.'

ORPHANED_TITLE='Orphaned Files'
ORPHANED_BODY='There are some files left in the Zarlo installation location that were not installed by the Zarlo setup program. These files will most likely have been put there by a user and are not critical to the running of your PC. Do you want to remove these files to create a clean uninstallation?'
REMOVE_ALL_FILES_LABEL='Remove all files from Zarlo installation location'

CONFIRM_CANCEL='Are you sure that you want to cancel and exit?'
PACKAGE_CORRUPT="This program appears to be corrupted and will now exit.\n\nPlease re-download and try again."
# Wine 8's diagnostics provider is switched off in the DirectX scenario, and the file checks then find 9.0.
DIRECTX_TOO_OLD_PREFIX='DirectX version 9.0 is currently installed, you need version 9.0c or above to co-operate with Zarlo. You will need to upgrade DirectX before you can continue with the installation, see http'
DIRECTX_TOO_OLD_SUFFIX="/directx for further information.\n\nClick on Cancel to abort the installation."
# The file access layer's message when a file cannot be created (followed by the file's name).
CANNOT_CREATE='Could not create a file that was asked for.'
# Its messages when a write fails, and when fewer bytes were written than asked (a full disk).
WRITE_FAILED='Unable to write information to a file.'
SHORT_WRITE='File writing problem, not enough information was written.'

PLAY_SHORTCUT='Play Zarlo'
WEB_SITE_SHORTCUT='Zarlo Web Site'
HELP_SHORTCUT='Zarlo Help & Support'
LATEST_INFO_SHORTCUT='Zarlo Latest Information'
UNINSTALL_SHORTCUT='Uninstall Zarlo'
# Its message when a file cannot be opened or read (followed by the file's name).
OPEN_FAILED='Could not open/read from a file that was asked for.'
# What stands between such a message and the file's name.
FILE_IS_CALLED='\n\nThe file is called '
# The uninstaller's message when files stay (followed by their names, then the advice).
FILES_LEFT='Zarlo could not be removed completely. These files are still there:'
FILES_LEFT_ADVICE='Close Zarlo and any program that may be using these files, then run the un-install procedure again.'
# The list of switches that /? shows: Uninstall.exe's and AddOnSetup.exe's, and Setup.exe's with /D=.
ANOTHER_RUN='Another setup program of Zarlo is running. Try again when it has finished.'
SWITCHES_HELP='Switches, in any letter case:\n\n/S - runs without any window or message; the exit code tells the result\n/LOG=PATH - adds a log of the run to the file PATH (quotes allowed: /LOG="C:\My Logs\zarlo.log")\n/? - shows this list\n\nExit codes with /S: 0 done, 1603 failed (the log says why), 1605 Zarlo is not installed, 1618 another setup program of Zarlo is running, 1633 this Windows or its DirectX cannot run Zarlo, 1639 a word that is no switch.'
SETUP_SWITCHES_HELP=${SWITCHES_HELP/'\n/? - '/'\n/D=PATH - installs Zarlo into the folder PATH, or repairs the installation there (quotes allowed: /D="D:\My Games\Zarlo"); with /S, a folder that cannot hold Zarlo ends the run with 1639\n/? - '}
# The refusals of a folder named with /D= (%s: the folder).
FOLDER_NOT_BELOW_A_ROOT='Zarlo cannot be installed into %s: the installation folder must be a full path to a folder below a drive or a network share, such as D:\Games\Zarlo.'
FOLDER_TOO_LONG="Zarlo cannot be installed into %s: the path is too long to leave room for the names of the game's files."
FOLDER_RESERVED="Zarlo cannot be installed into %s: that folder belongs to Windows or to its users (such as the Windows folder, Program Files, a user's profile or Documents). Choose a folder of its own, such as D:\\Games\\Zarlo."
INSTALLED_ELSEWHERE='Zarlo is already installed in %s. To install it into another folder, uninstall it first; to repair it, name that folder.'
