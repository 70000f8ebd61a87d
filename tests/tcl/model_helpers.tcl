# Helpers shared by the model tests: models from OBJ text, their arrays,
# triangles and groups as lists, and a child interpreter whose standard
# output and error the tests can read.

set modelDataDir [file join $::env(RUVEX_SOURCE_DIR) tests data models]

# A model read from OBJ text (written to a file of the given name).
proc objModel {text {name m.obj}} {
    return [kexReadOBJ [makeFile $text $name]]
}

# Floats of a GLfloat array from element first to last, rounded for
# comparison.
proc floats {ptr first last} {
    set out {}
    for {set i $first} {$i <= $last} {incr i} {
        lappend out [format %.6g [GLfloat_getitem $ptr $i]]
    }
    return $out
}

# The vertices 1 .. numvertices as one flat list.
proc vertices {m} {
    set n [KEXmodel_numvertices_get $m]
    return [floats [KEXmodel_vertices_get $m] 3 [expr {3 * $n + 2}]]
}
proc normals {m} {
    set n [KEXmodel_numnormals_get $m]
    return [floats [KEXmodel_normals_get $m] 3 [expr {3 * $n + 2}]]
}
proc facetnorms {m} {
    set n [KEXmodel_numfacetnorms_get $m]
    return [floats [KEXmodel_facetnorms_get $m] 3 [expr {3 * $n + 2}]]
}
proc texcoords {m} {
    set n [KEXmodel_numtexcoords_get $m]
    return [floats [KEXmodel_texcoords_get $m] 2 [expr {2 * $n + 1}]]
}

# Triangle t as {vindices nindices tindices findex}.
proc triangle {m t} {
    set p [GLuint_convert [KEXmodel_triangles_get $m]]
    set out {}
    foreach {from to} {0 2 3 5 6 8 9 9} {
        set l {}
        for {set k $from} {$k <= $to} {incr k} {
            lappend l [GLuint_getitem $p [expr {10 * $t + $k}]]
        }
        lappend out $l
    }
    return [lreplace $out 3 3 [lindex $out 3 0]]
}
proc vindices {m} {
    set out {}
    for {set t 0} {$t < [KEXmodel_numtriangles_get $m]} {incr t} {
        lappend out [lindex [triangle $m $t] 0]
    }
    return $out
}

# The group list as {name material {triangle numbers}} entries, head first.
proc groups {m} {
    set out {}
    for {set g [KEXmodel_groups_get $m]} {$g ne "NULL"} {set g [KEXgroup_next_get $g]} {
        set tris {}
        set n [KEXgroup_numtriangles_get $g]
        set p [KEXgroup_triangles_get $g]
        for {set i 0} {$i < $n} {incr i} {
            lappend tris [GLuint_getitem $p $i]
        }
        lappend out [list [KEXgroup_name_get $g] [KEXgroup_material_get $g] $tris]
    }
    return $out
}

# Material i as {name diffuse ambient specular shininess}.
proc material {m i} {
    set mat [materialAt $m $i]
    return [list [KEXmaterial_name_get $mat] \
        [floats [KEXmaterial_diffuse_get $mat] 0 3] \
        [floats [KEXmaterial_ambient_get $mat] 0 3] \
        [floats [KEXmaterial_specular_get $mat] 0 3] \
        [format %.6g [KEXmaterial_shininess_get $mat]]]
}

# A pointer string for material i of the model (records are contiguous).
proc materialAt {m i} {
    set first [KEXmodel_materials_get $m]
    # a name pointer, four colours of four floats, shininess, padding
    set size 80
    set bytes [GLubyte_convert $first]
    set at [GLubyte_ind $bytes [expr {$i * $size}]]
    return "_[ptrDigits $at]_p__KEXmaterial"
}

# Runs script in a child tclsh with ruvexutil loaded; the result is the
# list {value stdout stderr}: the script's value and what the library
# wrote on each stream.
proc childRun {script} {
    set value [makeFile {} child.value]
    set file [makeFile [list apply {{script value} {
        package require Tk
        wm withdraw .
        package require ruvexutil
        set r [uplevel #0 $script]
        set f [open $value w]
        puts -nonewline $f $r
        close $f
        exit 0
    }} $script $value] child.tcl]
    set err [makeFile {} child.err]
    set out [exec [info nameofexecutable] $file 2> $err]
    return [list [readFile $value] $out [string trimright [readFile $err] \n]]
}

proc readFile {name} {
    set f [open $name rb]
    set text [read $f]
    close $f
    return $text
}

# Files of one test file go to a directory of its own, so that test files
# run side by side do not share (or clean up) each other's files.
proc privateTmpdir {name} {
    set dir [file join [pwd] $name.files]
    file mkdir $dir
    ::tcltest::configure -tmpdir $dir
}
