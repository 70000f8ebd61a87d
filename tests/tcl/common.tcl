# Shared set-up of the script tests: tcltest, Tk on the tests' X server,
# and the packages under test from the build directory (TCLLIBPATH).
package require tcltest 2.5
namespace import -force ::tcltest::*

package require Tk
wm withdraw .

# The address digits and tag of a pointer string.
proc ptrDigits {ptr} {
    regexp {^_([0-9a-f]+)(_p_.*)$} $ptr -> digits tag
    return $digits
}
proc ptrTag {ptr} {
    regexp {^_([0-9a-f]+)(_p_.*)$} $ptr -> digits tag
    return $tag
}

# The error code of the last failed command, for error-class checks.
proc errorCodeOf {script} {
    catch {uplevel 1 $script}
    return $::errorCode
}
