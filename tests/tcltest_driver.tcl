# Sources one tcltest file and exits non-zero when a case failed, when the
# file stopped with an error, or when it never reached cleanupTests.
# (With Tk loaded, cleanupTests itself calls exit, with status 0.)
package require tcltest 2.5

set ruvexFailed -1
proc ::tcltest::cleanupTestsHook {} {
    variable numTests
    set ::ruvexFailed $numTests(Failed)
}

rename exit ruvexExit
proc exit {{status 0}} {
    if {$status == 0 && $::ruvexFailed != 0} {
        puts stderr "[file tail $::file]: [expr {$::ruvexFailed < 0 ? {no cleanupTests} : "$::ruvexFailed failed"}]"
        set status 1
    }
    ruvexExit $status
}

set file [file normalize [lindex $argv 0]]
::tcltest::configure -testdir [file dirname $file] -tmpdir [pwd] -verbose {body error}
set argv {}
if {[catch {uplevel #0 [list source $file]} message]} {
    puts stderr "$file stopped: $message\n$::errorInfo"
    ruvexExit 2
}
exit 0
